# The paste benchmark lays out an edit box and a text control of the GUI.
quorvel_link_module(bench_paste GUI)
