# The present benchmark copies a frame through the window layer.
quorvel_link_module(bench_present ENGINE)
