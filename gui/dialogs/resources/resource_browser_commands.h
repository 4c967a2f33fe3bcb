#pragma once
// The commands of the resource browser: one handler that every browser
// routes, its commands with their keys, and what they do on the browser
// that routed them (the operations are members of CResourceBrowserControl,
// the context menu and its source-control sub-menu among them).

class CCommandHandler;

// Registers the commands and their shortcuts into the browsers' handler.
void guiRegisterResourceBrowserCommands(CCommandHandler *pch);
