/*
 * One global holds the handler, so objects must be destroyed in reverse order.
 */
#include "toolkit/zCEHandler.h"

namespace {
zCEFunc installed = nullptr;
}

zCEHandler::zCEHandler(zCEFunc handler) : previous_(installed) { installed = handler; }

zCEHandler::~zCEHandler() { installed = previous_; }

zCEFunc zCEHandler::current() { return installed; }
