# Texts are Windows-1252 and paths UTF-8; each crossing between the two has one owner.
# Fails when a source outside those owners converts between the encodings itself.
#   cmake -DSOURCE_DIR=<top of the tree> -P CheckTextConversions.cmake
set(owners
    platform/system/TextCodec.h          # the conversions themselves
    platform/system/TextCodec.cpp
    platform/system/PathText.cpp         # a path shown as text, a typed text as a path
    platform/kit/                        # the window kit's Qt boundary
    fluvian/shell/Messages.cpp           # messages written to a terminal when no window shows them
    pellix/OutputText.cpp                # Pellix's XML, which is UTF-8
    moravi/AddressDlg.cpp                # Moravi's own Qt dialog
    scrivon/server/MsgLoggerObject.cpp)  # the log service's bus boundary
set(pattern "(Cp1252ToUtf8|Utf8ToCp1252|FromCp1252|ToCp1252)[ \t]*\\(")

set(globs)
foreach(dir fluvian platform kestrum pellix moravi scrivon tools bench fuzz)
  list(APPEND globs ${SOURCE_DIR}/${dir}/*.cpp ${SOURCE_DIR}/${dir}/*.h)
endforeach()
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR} ${globs})

set(found)
foreach(source ${sources})
  # Tests build their expectations with the conversions.
  if(source MATCHES "(^|/)tests/" OR source MATCHES "^platform/testsupport/")
    continue()
  endif()
  set(owned FALSE)
  foreach(owner ${owners})
    string(FIND "${source}" "${owner}" at)
    if(at EQUAL 0)
      set(owned TRUE)
      break()
    endif()
  endforeach()
  if(owned)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "${pattern}")
  if(lines)
    list(APPEND found "${source}")
  endif()
endforeach()

if(found)
  list(JOIN found "\n  " shown)
  message(FATAL_ERROR "These sources convert between Windows-1252 texts and UTF-8 paths themselves; "
                      "use ShownPath, TypedPath, FileNameOfText or TextOfFileName (platform/system/PathText.h):\n  ${shown}")
endif()
