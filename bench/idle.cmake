# The idle benchmark runs the window layer's wait.
quorvel_link_module(bench_idle ENGINE)
