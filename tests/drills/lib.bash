# The drills run as the end-to-end tests do, with the same functions: this is
# tests/e2e/lib.bash, given the drill's own arguments (talvo and the build
# directory).
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.bash"
