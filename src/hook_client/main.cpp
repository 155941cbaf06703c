// TODO(hook_client): the entry, the check pipeline, the agent exchange and the
// decision output.
int main() { return 0; }
