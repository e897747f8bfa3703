# The Windows tests, run under Wine (the toolchain's emulator) in a prefix of
# the build's own, each program as one test: a Wine start costs a second, a
# test per case would cost minutes.
add_library(ccp_test_support STATIC support/TempDir.cpp support/win/Run.cpp)
target_include_directories(ccp_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
target_link_libraries(ccp_test_support PUBLIC ccp_core GTest::gtest)

add_executable(core_tests
  base/TextTest.cpp
  scripts/ParserTest.cpp
  scripts/ReaderPathsTest.cpp
  scripts/SamplesTest.cpp
  scripts/SectionCatalogueTest.cpp
  scripts/InstalledScriptsTest.cpp
  platform/HiveTest.cpp
  platform/RegistryTest.cpp
  platform/win/RawRegistry.cpp
  base/win/FileTest.cpp
  platform/win/ServicesTest.cpp
  support/win/RunTest.cpp
)
target_link_libraries(core_tests PRIVATE ccp_cli ccp_sound ccp_test_support ccp_warnings GTest::gtest_main)
target_compile_definitions(core_tests PRIVATE CCP_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples"
  CCP_SOUNDS_DIR="${PROJECT_SOURCE_DIR}/resources/sounds")

add_executable(cli_tests cli/CcsToolTest.cpp cli/LintTest.cpp cli/ImportTest.cpp
  cli/IdentifiersTest.cpp cli/DesignerFormatsTest.cpp)
target_link_libraries(cli_tests PRIVATE ccp_cli ccp_palette_libraries ccp_test_support ccp_warnings
  GTest::gtest_main)
target_compile_definitions(cli_tests PRIVATE CCS_TOOL_PATH="$<TARGET_FILE:ccs-tool>"
  CCP_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples" CCP_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  CCP_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/cli/fixtures")
add_dependencies(cli_tests ccs-tool)

# Wine runs in a prefix of this build's own, made by the first test that
# needs it; its server is kept running while the tests run.
set(CCP_WINE_ENV "WINEPREFIX=${CMAKE_BINARY_DIR}/wine" "WINEDEBUG=-all"
  "WINEDLLOVERRIDES=winealsa.drv=d")
add_test(NAME WinePrefix COMMAND bash ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh)
add_test(NAME WineStop COMMAND bash ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh stop)
set_tests_properties(WinePrefix PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(WineStop PROPERTIES FIXTURES_CLEANUP wine)

ccp_quick_compile(core_tests cli_tests ccp_test_support)
# Every byte class through every path is the same code on both systems, and
# its hundreds of small files cost a minute under Wine: the block edges and
# widths, where the Windows file reading takes part, run here.
add_test(NAME core_tests COMMAND core_tests --gtest_filter=-Mechanisms/ReaderPathsTest.*)
add_test(NAME cli_tests COMMAND cli_tests)
set(CCP_WINE_TESTS WinePrefix WineStop core_tests cli_tests)

# The registry backend against Wine's own tools, and ccs-tool.exe's output
# against the Linux program's; those that compare with the Linux ccs-tool
# need one (dev.sh passes the Linux build's).
set(CCP_LINUX_CCS_TOOL "" CACHE FILEPATH "The Linux build's ccs-tool, for the cross-checks")
set(CCP_CROSS_CHECKS reg-add)
if(CCP_LINUX_CCS_TOOL)
  list(APPEND CCP_CROSS_CHECKS import export output)
else()
  message(STATUS "No CCP_LINUX_CCS_TOOL: the regedit import and export checks are left out")
endif()
foreach(mode ${CCP_CROSS_CHECKS})
  add_test(NAME WineRegistry.${mode}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/wine-registry-check.sh ${mode}
      $<TARGET_FILE:ccs-tool> ${CCP_LINUX_CCS_TOOL})
  # They share the program's own key.
  set_tests_properties(WineRegistry.${mode} PROPERTIES RESOURCE_LOCK color-tables-key)
  list(APPEND CCP_WINE_TESTS WineRegistry.${mode})
endforeach()
set_tests_properties(${CCP_WINE_TESTS} PROPERTIES ENVIRONMENT "${CCP_WINE_ENV}" TIMEOUT 300)
list(REMOVE_ITEM CCP_WINE_TESTS WinePrefix WineStop)
set_tests_properties(${CCP_WINE_TESTS} PROPERTIES FIXTURES_REQUIRED wine)

