# The pair table belongs to the engine's world.
quorvel_link_module(bench_pairtable ENGINE)
