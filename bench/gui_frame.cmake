# The GUI frame benchmark paints a page through the window augment; its
# cursor image is written with the tests' TGA writer.
quorvel_link_module(bench_gui_frame GUI)
target_sources(bench_gui_frame PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/tga_writer.cpp)
