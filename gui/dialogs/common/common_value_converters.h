#pragma once
// The service "CommonValueConverters" of the GUI group: at the group's first
// run level it gives the basic data types their value converters, so that
// every later service and every control finds them. Registrations stay for
// the rest of the process.

class CService;

extern CService gui_svcCommonValueConverters;
