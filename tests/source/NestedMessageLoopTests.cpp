// The user interface never runs a nested message loop: menus, alerts and file
// choosers are shown with their asynchronous forms. JUCE is built with modal
// loops permitted (the tests and the headless host pump messages themselves),
// so the compiler does not refuse the blocking calls; this test does, by
// reading every source file of the plug-in and its user interface.
//
// A source line is read with its comments and string literals removed. A
// popup menu's blocking show is recognised by the name of the menu object
// (anything with "menu" in its name); the other blocking calls by their
// JUCE names.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    namespace fs = std::filesystem;

    struct Rule
    {
        const char* what;
        std::regex pattern;
    };

    const std::vector<Rule>& rules()
    {
        static const std::vector<Rule> all {
            { "Component::runModalLoop", std::regex (R"(\brunModalLoop\b)") },
            { "MessageManager::runDispatchLoop...", std::regex (R"(\brunDispatchLoop\w*)") },
            { "FileChooser::browseFor... (use launchAsync)", std::regex (R"(\bbrowseFor\w*\s*\()") },
            { "PopupMenu::showMenu (use showMenuAsync)", std::regex (R"(\bshowMenu\s*\()") },
            { "PopupMenu::showAt (use showMenuAsync)", std::regex (R"(\bshowAt\s*\()") },
            { "PopupMenu::show (use showMenuAsync)", std::regex (R"(\w*[Mm]enu\w*(\s*\[[^\]]*\])?\s*(\.|->)\s*show\s*\()") },
            { "PopupMenu::show (use showMenuAsync)", std::regex (R"(\bPopupMenu\s*::\s*show\b(?!MenuAsync))") },
            { "a blocking message box (use AlertWindow::showAsync or showMessageBoxAsync)",
              std::regex (R"(\b(showMessageBox|showOkCancelBox|showYesNoCancelBox|showNativeDialogBox)\s*\()") },
            { "a blocking alert (use the ...Async forms)", std::regex (R"(\b(AlertWindow|NativeMessageBox)\s*::\s*show(?!\w*Async)\w*\s*\()") },
            { "DialogWindow::showModalDialog (use launchAsync)", std::regex (R"(\bshowModalDialog\s*\()") },
        };
        return all;
    }

    // The text with comments and string and character literals blanked, line
    // ends kept, so line numbers stay right.
    std::string codeOnly (const std::string& text)
    {
        std::string out;
        out.reserve (text.size());
        enum { code, lineComment, blockComment, stringLiteral, charLiteral } state = code;

        for (size_t i = 0; i < text.size(); ++i)
        {
            const char c = text[i];
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';

            switch (state)
            {
                case code:
                    if (c == '/' && next == '/')      { state = lineComment; ++i; out += "  "; continue; }
                    if (c == '/' && next == '*')      { state = blockComment; ++i; out += "  "; continue; }
                    if (c == '"')                     { state = stringLiteral; out += c; continue; }
                    if (c == '\'')                    { state = charLiteral; out += c; continue; }
                    out += c;
                    break;
                case lineComment:
                    if (c == '\n') { state = code; out += c; } else out += ' ';
                    break;
                case blockComment:
                    if (c == '*' && next == '/') { state = code; ++i; out += "  "; }
                    else out += c == '\n' ? '\n' : ' ';
                    break;
                case stringLiteral:
                case charLiteral:
                    if (c == '\\') { out += "  "; ++i; continue; }
                    if ((state == stringLiteral && c == '"') || (state == charLiteral && c == '\''))
                        state = code;
                    out += c == '\n' ? '\n' : (c == '"' || c == '\'' ? c : ' ');
                    break;
            }
        }
        return out;
    }

    // "file:line: what" for every line with a blocking call (the first rule
    // that matches names it).
    std::vector<std::string> findBlockingCalls (const std::string& name, const std::string& text)
    {
        std::vector<std::string> found;
        std::istringstream lines (codeOnly (text));
        std::string line;
        for (int number = 1; std::getline (lines, line); ++number)
            for (const auto& rule : rules())
                if (std::regex_search (line, rule.pattern))
                {
                    found.push_back (name + ":" + std::to_string (number) + ": " + rule.what);
                    break;
                }
        return found;
    }
}

TEST (NestedMessageLoops, TheCheckFindsEveryBlockingFormAndLetsTheAsynchronousOnesPass)
{
    const char* blocking[] = {
        "editor.runModalLoop();",
        "juce::MessageManager::getInstance()->runDispatchLoopUntil (10);",
        "chooser.browseForFileToSave (true);",
        "const int r = menu.showMenu (juce::PopupMenu::Options());",
        "rootMenu.showAt (this);",
        "const int r = optionMenu.show();",
        "menus[0]->show (0, 100);",
        "auto f = &juce::PopupMenu::show;",
        "juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, t, m);",
        "if (juce::AlertWindow::showOkCancelBox (icon, t, m)) save();",
        "juce::NativeMessageBox::showYesNoCancelBox (icon, t, m);",
        "juce::NativeMessageBox::show (options);",
        "juce::DialogWindow::showModalDialog (t, c, nullptr, colour, true);",
    };
    for (const auto* line : blocking)
        EXPECT_EQ (findBlockingCalls ("x", line).size(), 1u) << line;

    const char* allowed[] = {
        "menu.showMenuAsync (options, [] (int) {});",
        "juce::AlertWindow::showMessageBoxAsync (icon, t, m);",
        "juce::AlertWindow::showAsync (options, nullptr);",
        "juce::NativeMessageBox::showAsync (options, nullptr);",
        "chooser->launchAsync (flags, [] (const juce::FileChooser&) {});",
        "alert_->show (1, 4);",
        "savePresetBrowser_->show();",
        "enterModalState (true);",
        "presetMenu_->setCurrentItemPath (path);",
        "// menu.showMenu (options) would block",
        "/* runModalLoop */ x = 1;",
        "setMessage (\"never call showMenu (x) here\");",
    };
    for (const auto* line : allowed)
        EXPECT_TRUE (findBlockingCalls ("x", line).empty()) << line;

    // A block comment over several lines keeps the line numbers.
    const auto found = findBlockingCalls ("f.cpp", "/* a\n b */\nm.showMenu (o);\n");
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].rfind ("f.cpp:3:", 0), 0u) << found[0];
}

TEST (NestedMessageLoops, NoSourceOfThePlugInOrItsUserInterfaceRunsOne)
{
    std::vector<std::string> found;
    int files = 0;

    for (const char* folder : { "plugin", "ui" })
    {
        const fs::path root = fs::path (TORVANE_SOURCE_DIR) / folder;
        ASSERT_TRUE (fs::is_directory (root)) << root;

        for (const auto& entry : fs::recursive_directory_iterator (root))
        {
            const auto extension = entry.path().extension();
            if (! entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;

            std::ifstream in (entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            const auto hits = findBlockingCalls (fs::relative (entry.path(), TORVANE_SOURCE_DIR).string(), text.str());
            found.insert (found.end(), hits.begin(), hits.end());
            ++files;
        }
    }

    EXPECT_GT (files, 20);
    for (const auto& hit : found)
        ADD_FAILURE() << hit;
}
