# The view pass belongs to the renderer.
quorvel_link_module(bench_culling ENGINE)
