# Rays against a collision mesh through its split tree, against testing every
# triangle and against Bullet's BVH triangle mesh.
quorvel_link_module(bench_raymesh ENGINE)
target_sources(bench_raymesh PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/median_split_builder.cpp)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(bench_raymesh PRIVATE PkgConfig::BULLET)
