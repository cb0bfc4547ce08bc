# Checks cmake/AssembleLayouts.cmake on small trees: layouts of several subsystems join
# in the order of their file names with the bitmaps after them, and a name held by two
# subsystems stops the assembly. Run with -DSCRIPT=<AssembleLayouts.cmake> -DWORK=<dir>.
cmake_minimum_required(VERSION 3.25)

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}:\n--- got\n${actual}\n--- expected\n${expected}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/good/shell/ui/B_WIN.zui "ZafWindow B_WIN {\n}\n")
file(WRITE ${WORK}/good/flow/ui/A_WIN.zui "ZafWindow A_WIN {\n}\n")
file(WRITE ${WORK}/good/flow/ui/bitmaps/PIC.xpm "xpm\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DOUTPUT=${WORK}/good.znc -DSOURCE_ROOT=${WORK}/good -P ${SCRIPT}
                RESULT_VARIABLE result ERROR_VARIABLE error)
expect_equal("assembly of a sound tree" "${result}" "0")
file(READ ${WORK}/good.znc text)
expect_equal("assembled text" "${text}"
             "# ui.znc: assembled at build time from the window layouts and bitmaps\n\nZafWindow A_WIN {\n}\n\nZafWindow B_WIN {\n}\n\nbitmap PIC\nxpm\nend\n")

file(WRITE ${WORK}/twice/shell/ui/A_WIN.zui "ZafWindow A_WIN {\n}\n")
file(WRITE ${WORK}/twice/flow/ui/A_WIN.zui "ZafWindow A_WIN {\n}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DOUTPUT=${WORK}/twice.znc -DSOURCE_ROOT=${WORK}/twice -P ${SCRIPT}
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(result EQUAL 0 OR NOT error MATCHES "A_WIN.zui is held by two subsystems")
  message(FATAL_ERROR "a name held twice was not refused: ${result} ${error}")
endif()
if(EXISTS ${WORK}/twice.znc)
  message(FATAL_ERROR "a refused assembly left a layout file")
endif()
file(REMOVE_RECURSE ${WORK})
