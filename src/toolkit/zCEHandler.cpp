#include "toolkit/zCEHandler.h"

// The file services hold the one handler; a registration puts its own there
// and gives the previous one back when it goes.
zCEHandler::zCEHandler(zCEFunc handler) : previous_(dosfs::set_crit_handler(handler)) {}

zCEHandler::~zCEHandler() { dosfs::set_crit_handler(previous_); }

zCEFunc zCEHandler::current() { return dosfs::crit_handler(); }
