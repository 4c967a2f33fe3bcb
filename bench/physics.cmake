# The physics step runs through the tests' step driver and contact helper,
# against ODE's quick step on the same stacks.
quorvel_link_module(bench_physics ENGINE)
target_sources(bench_physics PRIVATE
  ${PROJECT_SOURCE_DIR}/tests/support/physics_step_driver.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/test_contacts.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/joint_links.cpp)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ODE REQUIRED IMPORTED_TARGET ode)
target_link_libraries(bench_physics PRIVATE PkgConfig::ODE)
