# The idle benchmark runs the window layer's wait, and the GUI's main loop
# and a modal run.
quorvel_link_module(bench_idle GUI)
