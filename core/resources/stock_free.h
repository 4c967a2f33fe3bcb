#pragma once
// Freeing the stocked files that nothing outside them references any more.
// Files stay in the stock whatever their resources' reference counts; these
// console functions are the only way a loaded file goes away on its own. Both
// run on the main thread, hold the thread-list gate for their whole run and
// take the stock mutex after reverting and freeing the proxies.

// Follows references between files: a file whose resources are referenced
// only from inside itself (its own resources, or proxies naming it that its
// own graph holds) is deleted; passes repeat while a pass frees a file, so
// that chains of unreferenced files go too. Files that reference each other
// stay.
void resFreeUnusedStock(void);
// Deletes only the files none of whose resources is referenced at all; one
// pass, no walks.
void resFreeUnusedStockTrivial(void);
