# The schedule belongs to the engine's world.
quorvel_link_module(bench_schedule ENGINE)
