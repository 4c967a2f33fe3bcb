# The archive benchmark builds its 100 MB archive with the tests' ZIP writer.
target_sources(bench_zip PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/zip_writer.cpp)
