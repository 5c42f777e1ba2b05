# Fails when a file outside platform/qt/ (and the tools) includes a Qt header:
# the engine must build and be tested without a display. The tests of the Qt
# backend itself (tests/qt_*) may, to hand it Qt's events.
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cpp)
set(offenders "")
foreach(path IN LISTS sources)
  if(path MATCHES "^(platform/qt|tools|build[^/]*)/|^tests/qt_")
    continue()
  endif()
  file(STRINGS ${ROOT}/${path} hits REGEX "^[ \t]*#[ \t]*include[ \t]*<Q")
  if(hits)
    list(APPEND offenders ${path})
  endif()
endforeach()
if(offenders)
  message(FATAL_ERROR "Qt headers outside platform/qt/: ${offenders}")
endif()
