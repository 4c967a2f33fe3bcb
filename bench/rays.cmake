# The ray query runs over the tests' box hulls, against Bullet's dynamic tree.
quorvel_link_module(bench_rays ENGINE)
target_sources(bench_rays PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_box_hull.cpp)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(bench_rays PRIVATE PkgConfig::BULLET)
