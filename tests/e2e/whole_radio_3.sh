#!/usr/bin/env bash
# Unit 3 (UHF D) aligned on every screen, channel and bandwidth, then verified.
source "$(dirname "$0")/whole_radio.bash"
whole_radio 3
