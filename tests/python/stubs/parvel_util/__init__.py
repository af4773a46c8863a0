"""Stand-in for the enclave-side utility package, for running emitted scripts in tests."""
