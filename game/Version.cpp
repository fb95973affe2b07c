namespace game {
const char* gameName() { return "Webspinner"; }
}  // namespace game
