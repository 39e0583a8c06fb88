# glyphmark_add_test(NAME <name> SOURCES <files...> LIBS <targets...>)
# Builds one Qt Test executable and registers it with ctest. Every test runs
# headless and with a settings store of its own, so no test sees the user's
# real settings: HOME and the XDG folders point into the build tree.
function(glyphmark_add_test)
    cmake_parse_arguments(GT "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${GT_NAME} ${GT_SOURCES})
    target_link_libraries(${GT_NAME} PRIVATE ${GT_LIBS} Qt6::Widgets Qt6::Test)
    target_include_directories(${GT_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${GT_NAME} COMMAND ${GLYPHMARK_SANITIZER_TEST_LAUNCHER} $<TARGET_FILE:${GT_NAME}>)
    set(sandbox ${CMAKE_BINARY_DIR}/test-home/${GT_NAME})
    set(env QT_QPA_PLATFORM=offscreen HOME=${sandbox} XDG_CONFIG_HOME=${sandbox}/config
            XDG_DATA_HOME=${sandbox}/data XDG_CACHE_HOME=${sandbox}/cache
            GLYPHMARK_TEST_SANDBOX=${sandbox} ${GLYPHMARK_SANITIZER_TEST_ENV})
    set_tests_properties(${GT_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 120)
    file(MAKE_DIRECTORY ${sandbox}/config ${sandbox}/data ${sandbox}/cache)
endfunction()
