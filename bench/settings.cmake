# The settings store belongs to the installer.
quorvel_link_module(bench_settings INSTALLER)
