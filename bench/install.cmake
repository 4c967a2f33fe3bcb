# The installing benchmark runs the installer's page on the offscreen window
# with the skin the build made; its payload is written with the tests' ZIP
# writer.
quorvel_link_module(bench_install INSTALLER)
target_sources(bench_install PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/zip_writer.cpp)
add_dependencies(bench_install skin)
target_compile_definitions(bench_install PRIVATE QUORVEL_SKIN_DIR="${CMAKE_BINARY_DIR}/skin/")
