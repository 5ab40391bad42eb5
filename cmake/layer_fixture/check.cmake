# Configures the fixture once per case and expects the layer check to refuse each use against
# the table with its message, and to pass the case that has none:
#   cmake -DWORK=<folder> -P cmake/layer_fixture/check.cmake
cmake_minimum_required(VERSION 3.25)
set(cases
    "ok|layers: links and includes follow the table"
    "link|layers: low may not link high"
    "through|layers: low may not link high \\(through helper\\)"
    "include|layers: low/include_up.cpp: low may not include \"high/high.h\" \\(high\\)"
    "angle|layers: low/angle_up.h: low may not include \"high/high.h\" \\(high\\)"
    "missing|layers: stray has no row in the layer table")
set(failures 0)
foreach(entry IN LISTS cases)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 case)
    list(GET parts 1 expected)
    file(REMOVE_RECURSE ${WORK}/${case})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK}/${case}
                            -DCASE=${case}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REPLACE "\n" " " text "${out} ${err}")
    string(REGEX REPLACE "[ \t]+" " " text "${text}")
    if(case STREQUAL "ok")
        set(status_ok FALSE)
        if(status EQUAL 0)
            set(status_ok TRUE)
        endif()
    else()
        set(status_ok TRUE)
        if(status EQUAL 0)
            set(status_ok FALSE)
        endif()
    endif()
    if(NOT status_ok OR NOT text MATCHES "${expected}")
        message(SEND_ERROR "case ${case}: status ${status}, expected \"${expected}\" in:\n${out}${err}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} case(s) of the layer check failed")
endif()
message(STATUS "the layer check refuses every use against the table")
