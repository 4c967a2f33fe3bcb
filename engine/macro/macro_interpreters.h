#pragma once
// Running the macro threads of every interpreter once per simulation step.

// Advances every macro interpreter's threads by one step.
void macExecuteInterpreters(void);
