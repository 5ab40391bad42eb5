# Small helpers shared by the folders' CMakeLists.

# folivo_add_test(NAME SOURCES a.cpp b.cpp LIBS x y [GUI] [TIMEOUT seconds])
# One GoogleTest binary; GUI tests get the shared QApplication main, others the plain main.
# TIMEOUT bounds each of its tests where a fault would show as a hang.
# Test binaries live in <build>/tests so the program folder stays what a user gets.
function(folivo_add_test name)
    if(NOT FOLIVO_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "GUI;QT" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    set(timeout)
    if(T_TIMEOUT)
        set(timeout TIMEOUT ${T_TIMEOUT})
    endif()
    add_executable(${name} ${T_SOURCES})
    if(T_GUI)
        target_link_libraries(${name} PRIVATE folivo_testmain_gui)
    elseif(T_QT)
        target_link_libraries(${name} PRIVATE folivo_testmain_core)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   LABELS ${name}
                   ${timeout})
endfunction()


# folivo_add_cli_test(NAME STATUS N [MATCH regex] [PDF file PDF_PAGES n] COMMAND program args...)
# A test that runs a program and checks its exit status exactly, its output against MATCH and
# that no sanitizer reported anything (cmake/ExpectRun.cmake). Any other test property
# (FIXTURES_REQUIRED, ENVIRONMENT) is set on NAME as usual.
function(folivo_add_cli_test name)
    # PARSE_ARGV: a regular expression with an unmatched [ would join the arguments after it.
    cmake_parse_arguments(PARSE_ARGV 1 T "" "STATUS;MATCH;PDF;PDF_PAGES" "COMMAND")
    set(defines -DSTATUS=${T_STATUS})
    if(DEFINED T_MATCH)
        list(APPEND defines "-DMATCH=${T_MATCH}")
    endif()
    if(DEFINED T_PDF)
        list(APPEND defines -DPDF=${T_PDF} -DPDF_PAGES=${T_PDF_PAGES})
    endif()
    list(GET T_COMMAND 0 program)
    list(REMOVE_AT T_COMMAND 0)
    if(TARGET ${program})
        set(program $<TARGET_FILE:${program}>)
    endif()
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} ${defines} -P ${PROJECT_SOURCE_DIR}/cmake/ExpectRun.cmake --
                ${program} ${T_COMMAND})
endfunction()
