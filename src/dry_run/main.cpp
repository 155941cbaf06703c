// TODO(dry_run): troubleshooting tool.
int main() { return 0; }
