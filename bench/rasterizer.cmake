# The rasterizer benchmark draws through the engine's software rasterizer and
# compares with SDL's software renderer and pixman on the same triangles.
quorvel_link_module(bench_rasterizer ENGINE)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(bench_rasterizer PRIVATE PkgConfig::PIXMAN SDL2::SDL2)
