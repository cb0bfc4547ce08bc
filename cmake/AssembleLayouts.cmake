# Joins the window layouts (SOURCE_ROOT/<subsystem>/ui/*.zui) and the bitmaps
# (SOURCE_ROOT/<subsystem>/ui/bitmaps/*.xpm, each as a "bitmap NAME" block named after
# its file) into one layout file, OUTPUT. Layouts and bitmaps are found by name in the
# assembled file, so a name may be used once across all subsystems; the order is that of
# the file names, whichever subsystem holds them.
cmake_minimum_required(VERSION 3.25)
file(GLOB layouts ${SOURCE_ROOT}/*/ui/*.zui)
file(GLOB bitmaps ${SOURCE_ROOT}/*/ui/bitmaps/*.xpm)

# Orders the files by name and stops on a name held twice.
function(order_by_name out)
  set(keyed "")
  set(seen "")
  foreach(f ${ARGN})
    get_filename_component(name ${f} NAME)
    if(name IN_LIST seen)
      message(FATAL_ERROR "ui.znc: ${name} is held by two subsystems (${f})")
    endif()
    list(APPEND seen ${name})
    list(APPEND keyed "${name}|${f}")
  endforeach()
  list(SORT keyed)
  set(files "")
  foreach(k ${keyed})
    string(REGEX REPLACE "^[^|]*\\|" "" f "${k}")
    list(APPEND files ${f})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
order_by_name(layouts ${layouts})
order_by_name(bitmaps ${bitmaps})

set(text "# ui.znc: assembled at build time from the window layouts and bitmaps\n")
foreach(f ${layouts})
  file(READ ${f} body)
  string(APPEND text "\n${body}")
endforeach()
foreach(f ${bitmaps})
  get_filename_component(name ${f} NAME_WE)
  file(READ ${f} body)
  string(APPEND text "\nbitmap ${name}\n${body}end\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "${text}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
