#!/usr/bin/env bash
# Unit 11 (UHF D): the shipped procedure aligned from the main screen, then verified.
source "$(dirname "$0")/procedure.bash"
procedure_whole_radio 11
