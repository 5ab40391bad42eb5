# Refuses an #include of a higher layer's header: run as
#   cmake -DSOURCE_DIR=<tree> -P cmake/CheckLayers.cmake
# Each folder may include its own headers and those of the folders listed for it; anything
# else (a lower layer reaching up, or one application into another) fails with the file,
# line and include named. Benchmarks and fuzz targets sit above everything and are not
# checked. The link order of the libraries is checked at configure time
# (folivo_forbid_links in the top CMakeLists.txt).
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "CheckLayers: SOURCE_DIR not given")
endif()

set(below_leafdb "")
set(below_lang "")
set(below_album lang leafdb)
set(below_resources album lang leafdb)
set(below_pages resources album lang leafdb)
set(below_export pages resources album lang leafdb)
set(below_editor export pages resources album lang leafdb enhance/pixmend_api.h)
set(below_player export pages resources album lang leafdb)
set(below_tools export pages resources album lang leafdb plugins/flipbook/flipbook_site.h)
set(below_plugins resources album lang leafdb export/html_export_api.h)
set(below_enhance pages resources album lang leafdb)
set(layers leafdb lang album resources pages export editor player tools plugins enhance)
set(project_folders ${layers} testing bench fuzz data)

set(violations 0)
foreach(layer IN LISTS layers)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
            string(REGEX MATCH "^[^/]+" folder "${header}")
            if(NOT header MATCHES "/" OR folder STREQUAL layer OR NOT folder IN_LIST project_folders)
                continue() # a file beside it, or not one of ours
            endif()
            if(folder IN_LIST below_${layer} OR header IN_LIST below_${layer})
                continue()
            endif()
            if(folder STREQUAL "testing" AND source MATCHES "_test\\.cpp$")
                continue()
            endif()
            file(RELATIVE_PATH where "${SOURCE_DIR}" "${source}")
            message(SEND_ERROR "${where}: ${layer}/ may not include \"${header}\"")
            math(EXPR violations "${violations} + 1")
        endforeach()
    endforeach()
endforeach()
if(violations GREATER 0)
    message(FATAL_ERROR "${violations} include(s) against the layer order")
endif()
message(STATUS "layer order of includes: ok")
