// Under LeakSanitizer: Debian's liblxi and the libtirpc it calls keep a few
// small blocks of their own for good after a VXI-11 connection is tried (the
// RPC configuration, an address list, the RPC client of a connection that
// failed, made by whichever clnttcp_create the loader bound liblxi to);
// they are theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libtirpc.so\nleak:liblxi.so\nleak:clnttcp_create\n";
}
