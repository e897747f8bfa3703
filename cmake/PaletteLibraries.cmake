# XML, zip and JSON for ccs-tool's palette import: pugixml, libzip and
# nlohmann-json, from Debian's packages on Linux. nlohmann-json is headers
# alone: the Windows build takes the same headers, copied apart from the
# system's others. Debian ships neither for MinGW-w64, so a Windows build
# compiles them from Debian's source, which tools/debian-source.sh fetches
# into CCP_WIN_SOURCES (one folder per package), against Debian's MinGW zlib.
add_library(ccp_palette_libraries INTERFACE)
if(NOT WIN32)
  find_package(pugixml REQUIRED)
  # Through pkg-config: Debian's CMake file for libzip names its command-line
  # tools, which are in another package, and fails without them.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
  find_package(nlohmann_json 3.11 REQUIRED)
  target_link_libraries(ccp_palette_libraries INTERFACE pugixml::pugixml PkgConfig::LIBZIP
    nlohmann_json::nlohmann_json)
  return()
endif()

find_path(CCP_NLOHMANN_JSON nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY "${CCP_NLOHMANN_JSON}/nlohmann" DESTINATION "${CMAKE_BINARY_DIR}/json-include")
target_include_directories(ccp_palette_libraries SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/json-include")

set(CCP_WIN_SOURCES "${CMAKE_BINARY_DIR}/sources" CACHE PATH
    "Debian's source of pugixml and libzip (tools/debian-source.sh DIR pugixml libzip)")
foreach(package pugixml libzip)
  if(NOT EXISTS "${CCP_WIN_SOURCES}/${package}/CMakeLists.txt")
    message(FATAL_ERROR "No source of ${package} in ${CCP_WIN_SOURCES}: run\n"
                        "  tools/debian-source.sh ${CCP_WIN_SOURCES} pugixml libzip")
  endif()
endforeach()
find_library(CCP_WIN_ZLIB NAMES libz.a z REQUIRED)
find_path(CCP_WIN_ZLIB_INCLUDE zlib.h REQUIRED)

add_library(ccp_pugixml STATIC "${CCP_WIN_SOURCES}/pugixml/src/pugixml.cpp")
target_include_directories(ccp_pugixml SYSTEM PUBLIC "${CCP_WIN_SOURCES}/pugixml/src")

# libzip is configured in a folder of its own, where a toolchain file named
# relative to this build would not be found.
set(ccp_toolchain "${CMAKE_TOOLCHAIN_FILE}")
if(ccp_toolchain AND NOT IS_ABSOLUTE "${ccp_toolchain}")
  if(EXISTS "${CMAKE_BINARY_DIR}/${ccp_toolchain}")
    set(ccp_toolchain "${CMAKE_BINARY_DIR}/${ccp_toolchain}")
  else()
    set(ccp_toolchain "${CMAKE_SOURCE_DIR}/${ccp_toolchain}")
  endif()
endif()

include(ExternalProject)
set(libzip_prefix "${CMAKE_BINARY_DIR}/libzip")
set(libzip_library "${libzip_prefix}/lib/libzip.a")
ExternalProject_Add(ccp_libzip_build
  SOURCE_DIR "${CCP_WIN_SOURCES}/libzip"
  PREFIX "${libzip_prefix}"
  INSTALL_DIR "${libzip_prefix}"
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${ccp_toolchain}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_INSTALL_LIBDIR=lib
    -DBUILD_SHARED_LIBS=OFF
    -DZLIB_LIBRARY=${CCP_WIN_ZLIB}
    -DZLIB_INCLUDE_DIR=${CCP_WIN_ZLIB_INCLUDE}
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF
    -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF
  BUILD_BYPRODUCTS "${libzip_library}"
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON
)
file(MAKE_DIRECTORY "${libzip_prefix}/include")
add_library(ccp_libzip STATIC IMPORTED)
set_target_properties(ccp_libzip PROPERTIES IMPORTED_LOCATION "${libzip_library}")
target_include_directories(ccp_libzip SYSTEM INTERFACE "${libzip_prefix}/include")
target_compile_definitions(ccp_libzip INTERFACE ZIP_STATIC)
target_link_libraries(ccp_libzip INTERFACE "${CCP_WIN_ZLIB}" bcrypt advapi32)
add_dependencies(ccp_libzip ccp_libzip_build)
target_link_libraries(ccp_palette_libraries INTERFACE ccp_pugixml ccp_libzip)
