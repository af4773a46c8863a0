"""Stand-in for the Snowflake connector package, for running the import script in tests."""
