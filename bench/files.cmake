# The ZIP line-reading case builds its archive with the tests' ZIP writer.
target_sources(bench_files PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/zip_writer.cpp)
