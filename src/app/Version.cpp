namespace app {
const char* Version() { return ISLEFORGE_VERSION; }
}  // namespace app
