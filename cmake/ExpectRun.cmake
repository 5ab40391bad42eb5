# Runs one program and checks how it ended, for the command-line tests:
#   cmake -DSTATUS=N [-DMATCH=regex] [-DPDF=file -DPDF_PAGES=n] -P ExpectRun.cmake -- PROGRAM ARGS...
# The exit status must be N exactly (a refusal 1, a success 0; ctest's WILL_FAIL would take any
# failure, a crash or a sanitizer's report included), the output (standard and error output
# together) must match MATCH when given and must hold no sanitizer report, and PDF, when given,
# must be a PDF file of PDF_PAGES pages (read with poppler's pdfinfo).
cmake_minimum_required(VERSION 3.25)
set(command "")
set(seen_separator FALSE)
foreach(i RANGE ${CMAKE_ARGC})
    if(seen_separator AND DEFINED CMAKE_ARGV${i})
        string(REPLACE ";" "\\;" argument "${CMAKE_ARGV${i}}") # one argument, even with a ;
        list(APPEND command "${argument}")
    elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
        set(seen_separator TRUE)
    endif()
endforeach()
if(NOT command OR NOT DEFINED STATUS)
    message(FATAL_ERROR "ExpectRun: give -DSTATUS=N and the program after --")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(output "${out}${err}")
if(NOT status STREQUAL "${STATUS}")
    message(FATAL_ERROR "exit status ${status}, expected ${STATUS}; the output:\n${output}")
endif()
if(output MATCHES "(Address|Undefined|Leak)Sanitizer|runtime error: ")
    message(FATAL_ERROR "a sanitizer reported a fault:\n${output}")
endif()
if(DEFINED MATCH AND NOT output MATCHES "${MATCH}")
    message(FATAL_ERROR "the output does not match \"${MATCH}\":\n${output}")
endif()
if(DEFINED PDF)
    find_program(PDFINFO pdfinfo)
    if(NOT PDFINFO)
        message(FATAL_ERROR "pdfinfo (poppler-utils) is missing; scripts/deps.sh installs it")
    endif()
    execute_process(COMMAND ${PDFINFO} ${PDF} RESULT_VARIABLE info_status OUTPUT_VARIABLE info
                    ERROR_VARIABLE info_err)
    if(NOT info_status EQUAL 0 OR NOT info MATCHES "Pages: +${PDF_PAGES}\n")
        message(FATAL_ERROR "${PDF} is not a PDF of ${PDF_PAGES} pages:\n${info}${info_err}")
    endif()
endif()
