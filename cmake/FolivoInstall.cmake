# Installing Folivo: `cmake --install BUILD --prefix P` lays the program folder out under
# P/lib/folivo/ as the build has it in bin/ (without temps/: an installed copy keeps its
# temporary files in the user's temporary folder), links the programs into P/bin/, and puts
# the desktop files (menu entry, file types, thumbnailer, icons, AppStream data, manual
# pages) under P/share/. `cpack -G DEB` in the build folder makes the Debian package.
include(GNUInstallDirs)
set(FOLIVO_INSTALL_DIR lib/folivo)

install(DIRECTORY ${FOLIVO_BIN_DIR}/ DESTINATION ${FOLIVO_INSTALL_DIR} USE_SOURCE_PERMISSIONS
    # Libraries and plug-ins are loaded, not run.
    REGEX "\\.(so|dcd|flt)$" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    REGEX "/bin/temps$" EXCLUDE
    REGEX "/bin/temps/" EXCLUDE
    REGEX "/bin/config\\.ini$" EXCLUDE # the settings a run left in the build folder
    REGEX "_bench$" EXCLUDE
    REGEX "_fuzzer$" EXCLUDE)

# `cmake --install --strip` and CPack strip what the folder holds of machine code (they strip
# only installed targets by themselves).
set(FOLIVO_MACHINE_CODE Folivo FVPlayer FVPlayer.tpl folivo-cli folivo-thumbnailer folivo-scan leafdb
    libPixmend.so decoders/heifwebp.dcd htmlxpts/flipbook.flt)
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(file ${FOLIVO_MACHINE_CODE})
            set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${FOLIVO_INSTALL_DIR}/\${file}\")
            if(EXISTS \"\${path}\")
                execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${path}\")
            endif()
        endforeach()
    endif()")

# P/bin/<name> -> ../lib/folivo/<program>: the programs find their folder through the link.
set(FOLIVO_LINKS "folivo=Folivo" "folivo-cli=folivo-cli" "fvplayer=FVPlayer"
    "folivo-thumbnailer=folivo-thumbnailer" "leafdb=leafdb")
foreach(pair IN LISTS FOLIVO_LINKS)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 link)
    list(GET parts 1 program)
    install(CODE "
        set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(MAKE_DIRECTORY \"\${bin}\")
        file(REMOVE \"\${bin}/${link}\")
        file(CREATE_LINK \"../${FOLIVO_INSTALL_DIR}/${program}\" \"\${bin}/${link}\" SYMBOLIC)
        message(STATUS \"Installing: \${bin}/${link} -> ../${FOLIVO_INSTALL_DIR}/${program}\")")
endforeach()

set(desktop ${PROJECT_SOURCE_DIR}/data/desktop)
install(FILES ${desktop}/org.folivo.Folivo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/org.folivo.Folivo.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    RENAME org.folivo.Folivo.xml)
install(FILES ${desktop}/folivo.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
configure_file(${desktop}/org.folivo.Folivo.metainfo.xml
    ${CMAKE_BINARY_DIR}/desktop/org.folivo.Folivo.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/org.folivo.Folivo.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
    set(dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size})
    install(FILES ${desktop}/icons/hicolor/${size}x${size}/org.folivo.Folivo.png DESTINATION ${dir}/apps)
    install(FILES ${desktop}/icons/hicolor/${size}x${size}/application-x-folivo-album.png
        DESTINATION ${dir}/mimetypes)
endforeach()
install(FILES ${desktop}/icons/org.folivo.Folivo.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop}/icons/application-x-folivo-album.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)

# Manual pages, compressed as Debian wants them.
find_program(FOLIVO_GZIP gzip REQUIRED)
foreach(page folivo-cli.1 leafdb.1)
    set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${FOLIVO_GZIP} -9nc ${desktop}/man/${page} > ${out}
        DEPENDS ${desktop}/man/${page} VERBATIM)
    list(APPEND FOLIVO_MAN_PAGES ${out})
endforeach()
add_custom_target(folivo_man_pages ALL DEPENDS ${FOLIVO_MAN_PAGES})
install(FILES ${FOLIVO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian package.
# The packages loaded at run time, from the one list scripts/deps.sh installs.
file(READ ${PROJECT_SOURCE_DIR}/scripts/deps.sh FOLIVO_DEPS_SCRIPT)
string(REGEX MATCH "FOLIVO_RUNTIME_PACKAGES=\\(([^)]*)\\)" FOLIVO_RUNTIME_BLOCK
    "${FOLIVO_DEPS_SCRIPT}")
string(STRIP "${CMAKE_MATCH_1}" FOLIVO_RUNTIME_PACKAGES)
string(REGEX REPLACE "[ \t\r\n]+" ";" FOLIVO_RUNTIME_PACKAGES "${FOLIVO_RUNTIME_PACKAGES}")
if(NOT FOLIVO_RUNTIME_PACKAGES)
    message(FATAL_ERROR "scripts/deps.sh has no FOLIVO_RUNTIME_PACKAGES list")
endif()
list(JOIN FOLIVO_RUNTIME_PACKAGES ", " FOLIVO_RUNTIME_DEPENDS)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME folivo)
set(CPACK_PACKAGE_VENDOR "The Folivo developers")
set(CPACK_PACKAGE_CONTACT "The Folivo developers <developers@folivo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "flip-book photo album editor and player")
set(CPACK_PACKAGE_DESCRIPTION "Folivo makes photo albums that turn their pages like a book.
Pictures cut out through masks, notes, shapes and sounds go freely on the pages;
an album gets a theme, music and a page-turn sound, and is shared as a
self-running program, as web pages or on paper.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${FOLIVO_HOME_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${FOLIVO_RUNTIME_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The copyright file and the changelog Debian packages carry.
install(FILES ${desktop}/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/folivo)
# What lintian is told about the package: the portable template's static launcher.
install(FILES ${desktop}/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME folivo)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/desktop/changelog.gz
    COMMAND ${FOLIVO_GZIP} -9nc ${desktop}/debian/changelog > ${CMAKE_BINARY_DIR}/desktop/changelog.gz
    DEPENDS ${desktop}/debian/changelog VERBATIM)
add_custom_target(folivo_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/desktop/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/desktop/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/folivo)
include(CPack)
