// The windowed renderer lives in this folder.
namespace eng {
void renderModuleLinked() {}
}  // namespace eng
