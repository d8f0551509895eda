# What the Windows build takes from this Debian machine: GoogleTest built
# from its sources for the target, and the JSON library's headers through
# a folder that holds them alone (the whole of /usr/include on the search
# path would hide the MinGW-w64 headers behind the system's own).
set(BRAMBLEX_THIRD_PARTY ${CMAKE_BINARY_DIR}/third-party)

if(EXISTS /usr/include/nlohmann/json.hpp AND NOT BRAMBLEX_NLOHMANN_INCLUDE)
  file(MAKE_DIRECTORY ${BRAMBLEX_THIRD_PARTY}/include)
  file(CREATE_LINK /usr/include/nlohmann ${BRAMBLEX_THIRD_PARTY}/include/nlohmann SYMBOLIC)
  set(BRAMBLEX_NLOHMANN_INCLUDE ${BRAMBLEX_THIRD_PARTY}/include CACHE PATH "Folder holding nlohmann/json.hpp")
endif()

if(BRAMBLEX_TESTS)
  set(BRAMBLEX_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian: googletest)")
  if(NOT EXISTS ${BRAMBLEX_GOOGLETEST_SOURCES}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources not found in ${BRAMBLEX_GOOGLETEST_SOURCES} (Debian: googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${BRAMBLEX_GOOGLETEST_SOURCES} ${BRAMBLEX_THIRD_PARTY}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(library gtest gtest_main)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
  # The tests are listed when CTest runs, under Wine, not while building.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
