# Processor skinning of the model renderer against a plain glm loop.
quorvel_link_module(bench_skinning ENGINE)
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
target_include_directories(bench_skinning SYSTEM PRIVATE ${GLM_INCLUDE_DIR})
