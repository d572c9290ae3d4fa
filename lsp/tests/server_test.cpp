// The protocol layer: lifecycle, errors, positions out of range, large documents, and the
// answers about a text macro file.
#include "server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace olvx::lsp {
namespace {

// Drives a Server in memory with JSON-RPC messages and checks the JSON it hands back. Each test
// gets a new fixture, whose callback collects the server's messages in `sent`; the helpers post a
// message and then search that list. The handshake comes before a document is opened, because
// requests are refused until then, and later changes carry rising version numbers. Diagnostics are
// read through a helper that first lets the server do its idle work. Expected positions are
// zero-based lines and UTF-16 columns, so an input string and the numbers that belong to it have
// to be changed together.
constexpr const char* kUri = "file:///m.omt";

// Answers, notifications and published diagnostics all land in the one list, in the order sent.
// Unless a test clears it, the list grows for the whole test, so a lookup has to pick by id, by
// method or from the back.
class ServerTest : public ::testing::Test {
  protected:
    ServerTest() : server([this](const json& m) { sent.push_back(m); }) {}

    // The message goes through its serialized text, so the server's own parsing is part of what
    // each test exercises. Bodies that are not valid JSON cannot pass here and are given to
    // handleMessage directly.
    void post(const json& message) { server.handleMessage(message.dump()); }

    /// The answer to a request with a fresh id.
    json request(const std::string& method, const json& params = json::object()) {
        // The id has to be new because older answers stay in `sent` and the search below takes the
        // first match. The search runs right after the post, so the answer must have been sent by
        // the time handleMessage returns.
        const int id = ++lastId;
        post({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        for (const json& m : sent) {
            if (m.contains("id") && m["id"] == id) return m;
        }
        // This marks the test as failed without stopping it; the caller goes on with a null value,
        // for which contains() is false.
        ADD_FAILURE() << method << ": no answer";
        return {};
    }
    void notify(const std::string& method, const json& params = json::object()) {
        post({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    // ASSERT_TRUE leaves only this helper when it fails, not the test that called it, so the test
    // would go on with a server that was never told `initialized`.
    void initialize(const json& capabilities = json::object()) {
        ASSERT_TRUE(request("initialize", {{"capabilities", capabilities}}).contains("result"));
        notify("initialized");
    }
    void open(const std::string& text) {
        notify("textDocument/didOpen",
               {{"textDocument",
                 {{"uri", kUri}, {"languageId", "olvx"}, {"version", 1}, {"text", text}}}});
    }
    /// The last published diagnostics of the document.
    json diagnostics() {
        // idle() has to come before the search, so that diagnostics the server publishes from its
        // idle work are already in the list.
        server.idle();
        // Going from the back finds the newest publication. Answers have no method and count as
        // "", so they are passed over. The URI is not compared, which is enough as long as a test
        // reads diagnostics for one document. Null means that nothing was published at all, while
        // an empty array is a publication without findings.
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            if (it->value("method", "") == "textDocument/publishDiagnostics")
                return (*it)["params"]["diagnostics"];
        }
        return nullptr;
    }
    // Collects the messages of the whole test in order, so a test can count them to prove that one
    // was not repeated.
    std::vector<std::string> shownMessages() const {
        std::vector<std::string> out;
        for (const json& m : sent) {
            if (m.value("method", "") == "window/showMessage")
                out.push_back(m["params"]["message"]);
        }
        return out;
    }
    /// The hover text at a place, or "" when there is none.
    std::string hoverAt(long long line, long long character) {
        const json answer = request("textDocument/hover", at(line, character));
        // An error answer has no result and also gives "", just as a null result does.
        if (!answer.contains("result") || answer["result"].is_null()) return "";
        return answer["result"]["contents"]["value"];
    }
    // Static with two string arguments, so that EXPECT_PRED2 can call it and print both strings on
    // failure. A text shorter than the prefix compares as unequal and does not throw, because the
    // comparison starts at 0.
    static bool startsWith(const std::string& text, const std::string& prefix) {
        return text.compare(0, prefix.size(), prefix) == 0;
    }
    // The wide integers let tests pass negative positions and ones beyond 32 bits, such as 1LL <<
    // 50.
    static json at(long long line, long long character) {
        return {{"textDocument", {{"uri", kUri}}},
                {"position", {{"line", line}, {"character", character}}}};
    }
    // The end is exclusive, as in the protocol: a two-character key at the start of a line is
    // range(l, 0, l, 2).
    static json range(int l1, int c1, int l2, int c2) {
        return {{"start", {{"line", l1}, {"character", c1}}},
                {"end", {{"line", l2}, {"character", c2}}}};
    }

    // Must stay declared before `server`: members are built in this order and destroyed in
    // reverse, so the list exists for as long as the server can call back into it.
    std::vector<json> sent;
    Server server;
    int lastId = 0;
};

// An id is echoed when it can be read and is a valid id; otherwise the answer carries null. So the
// cut-off body with id 1 and the object used as an id both get null, while a wrong version or a
// missing method still gets its own id back. The last case is a second `initialize`, refused
// because the handshake is already done.
TEST_F(ServerTest, AnswersBrokenMessagesWithTheProtocolsErrors) {
    initialize();
    struct Case {
        std::string body;
        int code;
        json id;
    } cases[] = {
        {"{\"jsonrpc\":\"2.0\",\"id\":1,", ParseError, nullptr},
        {"\xFF\xFE", ParseError, nullptr},
        {"", ParseError, nullptr},
        {"[1,2]", InvalidRequest, nullptr},
        {"42", InvalidRequest, nullptr},
        {R"({"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"})", InvalidRequest, nullptr},
        {R"({"jsonrpc":"2.0","id":7})", InvalidRequest, 7},
        {R"({"jsonrpc":"1.0","id":8,"method":"shutdown"})", InvalidRequest, 8},
        {R"({"jsonrpc":"2.0","id":9,"method":17})", InvalidRequest, 9},
        {R"({"jsonrpc":"2.0","id":"x","method":"no/such"})", MethodNotFound, "x"},
        {R"({"jsonrpc":"2.0","id":10,"method":"textDocument/hover","params":{"position":"here"}})",
         InvalidParams, 10},
        {R"({"jsonrpc":"2.0","id":11,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///m.omt"},"position":{"line":"1","character":0}}})",
         InvalidParams, 11},
        {R"({"jsonrpc":"2.0","id":12,"method":"textDocument/hover","params":5})", InvalidParams,
         12},
        {R"({"jsonrpc":"2.0","id":13,"method":"initialize","params":{}})", InvalidRequest, 13},
    };
    open("f1 CursorUp\n");
    for (const Case& c : cases) {
        // Emptied for each case, so that the count of one and sent[0] speak of this body alone.
        sent.clear();
        server.handleMessage(c.body);
        ASSERT_EQ(sent.size(), 1u) << c.body;
        EXPECT_EQ(sent[0]["error"]["code"], c.code) << c.body;
        EXPECT_EQ(sent[0]["id"], c.id) << c.body;
    }
    // Unknown and malformed notifications are dropped without an answer.
    sent.clear();
    notify("no/such");
    // Id 1 belonged to `initialize`, which was answered long ago, so there is nothing left to
    // cancel.
    notify("$/cancelRequest", {{"id", 1}});
    notify("textDocument/didChange", {{"textDocument", 3}});
    EXPECT_TRUE(sent.empty());
    // The server still works.
    EXPECT_PRED2(startsWith, hoverAt(0, 4),
                 "**CursorUp**: command, opcode 6, followed by nothing of its own.");
}

// Walks through the states in order: before the handshake a request gets ServerNotInitialized,
// after `shutdown` it gets InvalidRequest, and only `exit` ends the server. The exit code tells
// whether `shutdown` came first: 0 if it did, 1 if not.
TEST_F(ServerTest, KeepsTheLifecycleOfTheProtocol) {
    EXPECT_EQ(request("textDocument/hover", at(0, 0))["error"]["code"], ServerNotInitialized);
    initialize();
    EXPECT_EQ(request("shutdown")["result"], nullptr);
    EXPECT_EQ(request("textDocument/hover", at(0, 0))["error"]["code"], InvalidRequest);
    EXPECT_FALSE(server.exited());
    notify("exit");
    EXPECT_TRUE(server.exited());
    EXPECT_EQ(server.exitCode(), 0);

    // A second server is needed because the fixture's has already shut down and exited. Its
    // callback drops everything, since only the exit state matters here.
    Server abrupt([](const json&) {});
    abrupt.handleMessage(R"({"jsonrpc":"2.0","method":"exit"})");
    EXPECT_TRUE(abrupt.exited());
    EXPECT_EQ(abrupt.exitCode(), 1);
}

TEST_F(ServerTest, PlacesDiagnosticsOnTheirTokens) {
    initialize();
    // The TAB counts as one column, as the compiler counts it; "é" is one UTF-16 unit.
    open(
        "f1\tCursorDown Bogus Jump nowhere\n   \"\xC3\xA9"
        "abc\n^k_d_e Copy\nzz_f2 Paste\n");
    const json got = diagnostics();
    const std::vector<std::pair<std::string, json>> expected = {
        {"Too many keys in definition.", range(2, 5, 2, 6)},
        {"Macros cannot be assigned to two-keys.  Macro skipped.", range(2, 0, 2, 6)},
        {"Unknown key <zz> skipped.", range(3, 0, 3, 2)},
        {"Unknown command <bogus> skipped.", range(0, 14, 0, 19)},
        {"Quoted string not closed at end of line.", range(1, 3, 1, 8)},
        {"Label <nowhere> not found--jump ignored.", range(0, 25, 0, 32)},
    };
    // Equal counts together with a match for each message rule out extra diagnostics, while the
    // order of publication stays free.
    ASSERT_EQ(got.size(), expected.size()) << got.dump(1);
    for (const auto& [message, where] : expected) {
        bool found = false;
        for (const json& d : got) {
            if (d["message"] != message) continue;
            found = true;
            EXPECT_EQ(d["range"], where) << message;
            // 2 is a warning in the protocol.
            EXPECT_EQ(d["severity"], 2);
        }
        EXPECT_TRUE(found) << message;
    }
}

TEST_F(ServerTest, QuotesOneByteOfACharacterAsAReplacementCharacter) {
    initialize();
    // The compiler reads bytes: each byte of "é" in a body is a token of its own.
    open("f1 CursorUp \xC3\xA9\n");
    // Two bytes give two diagnostics. A single byte cannot be placed inside a UTF-16 unit, so the
    // first one's range covers the whole character, 12 to 13.
    const json got = diagnostics();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["message"], "Unknown command <\xEF\xBF\xBD> skipped.");
    EXPECT_EQ(got[0]["range"], range(0, 12, 0, 13));
    // dump() throws on a string that is not valid UTF-8, so a raw byte quoted in a message would
    // make the diagnostics impossible to send.
    EXPECT_NO_THROW((void)got.dump());
}

TEST_F(ServerTest, PlacesMessagesOfLongLinesOnTheDocumentsLines) {
    initialize();
    // The compiler reads a line of 2500 characters as three; the last piece starts at 2002.
    open("f1 " + std::string(1990, ' ') + "Copy" + std::string(6, ' ') + "Bogus" +
         std::string(490, ' ') + "Paste\n");
    // Bogus starts at 3 + 1990 + 4 + 6 = 2003, one column into the last piece. A range left
    // relative to that piece would start at 1 instead.
    const json got = diagnostics();
    ASSERT_GE(got.size(), 2u) << got.dump(1);
    EXPECT_EQ(got[0]["message"], "Possible truncation of line.");
    EXPECT_EQ(got[0]["range"]["start"], (json{{"line", 0}, {"character", 999}}));
    bool bogus = false;
    for (const json& d : got) {
        if (d["message"] == "Unknown command <bogus> skipped.") {
            bogus = true;
            EXPECT_EQ(d["range"], range(0, 2003, 0, 2008));
        }
    }
    EXPECT_TRUE(bogus) << got.dump(1);
}

TEST_F(ServerTest, FollowsFullAndIncrementalChanges) {
    initialize();
    open("f1 CursorUp\n");
    EXPECT_TRUE(diagnostics().empty());
    // The changes of one notification apply in turn, each to the result of the one before. The
    // first gives `f1 Bogus`, and only then is column 8 the end of the line, where the second adds
    // ` CursorDown`. Column 10 therefore falls inside CursorDown, which starts at 9.
    const json change = {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                         {"contentChanges",
                          {{{"range", range(0, 3, 0, 11)}, {"text", "Bogus"}},
                           {{"range", range(0, 8, 0, 8)}, {"text", " CursorDown"}}}}};
    notify("textDocument/didChange", change);
    json got = diagnostics();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["range"], range(0, 3, 0, 8));
    EXPECT_PRED2(startsWith, hoverAt(0, 10), "**CursorDown**: command, opcode 3,");
    // Ranges past the end of the text stand at its end; reversed ranges are taken in order.
    notify("textDocument/didChange",
           {{"textDocument", {{"uri", kUri}, {"version", 3}}},
            {"contentChanges", {{{"range", range(40, 0, 0, 3)}, {"text", "Copy\n"}}}}});
    EXPECT_TRUE(diagnostics().empty());
    EXPECT_PRED2(startsWith, hoverAt(0, 4), "**Copy**: command, opcode 48,");
    notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 4}}},
                                      {"contentChanges", {{{"text", "f1 Nix\n"}}}}});
    // The change just sent had no range and so replaced the whole text.
    EXPECT_EQ(diagnostics()[0]["message"], "Unknown command <nix> skipped.");
}

TEST_F(ServerTest, AnswersPositionsOutsideTheDocument) {
    initialize();
    open("f1 CursorUp\n");
    // Positions before the start, past the last line, far past the end of a line, and beyond 32
    // bits in both numbers. None is an error: hover and definition answer with a result, which may
    // be null, and completion and references with an array.
    for (const json& params : {at(-1, -1), at(5, 0), at(0, 1LL << 50), at(1LL << 50, 1LL << 50)}) {
        EXPECT_TRUE(request("textDocument/hover", params).contains("result")) << params.dump();
        EXPECT_TRUE(request("textDocument/completion", params)["result"].is_array())
            << params.dump();
        EXPECT_TRUE(request("textDocument/definition", params).contains("result")) << params.dump();
        EXPECT_TRUE(request("textDocument/references", params)["result"].is_array())
            << params.dump();
    }
    json huge = at(0, 0);
    // Still a JSON number, though no integer type can hold it, so it has to be brought into range
    // instead of refused. A position given as a string is refused with InvalidParams in the test
    // of broken messages.
    huge["position"]["character"] = 1e300;
    EXPECT_TRUE(request("textDocument/hover", huge).contains("result"));
    // A document that was never opened.
    json other = at(0, 0);
    other["textDocument"]["uri"] = "file:///other.omt";
    EXPECT_EQ(request("textDocument/hover", other)["result"], nullptr);
}

TEST_F(ServerTest, HandlesADocumentOfTenMegabytes) {
    initialize();
    std::string text;
    while (text.size() < (10u << 20)) text += "f1 CursorDown \"some text\" Bogus\n   Jump x x:\n";
    open(text);
    const json got = diagnostics();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back()["severity"], 1);  // the run stops after too many warnings
    notify("textDocument/didChange",
           {{"textDocument", {{"uri", kUri}, {"version", 2}}},
            {"contentChanges", {{{"range", range(200000, 0, 200000, 0)}, {"text", "f2 Copy\n"}}}}});
    EXPECT_FALSE(diagnostics().empty());
    EXPECT_PRED2(startsWith, hoverAt(200000, 4), "**Copy**: command, opcode 48,");
}

// The sum is 7 + 10 * 66 + 40 * 126 = 5707. The keys of the forty macros repeat after 26 letters,
// and the repeated ones count in full all the same.
TEST_F(ServerTest, SaysSoWhenTheMacrosOutgrowABinaryFile) {
    initialize();
    std::string text;
    for (int i = 1; i <= 10; ++i)
        text += "f" + std::to_string(i) + " \"" + std::string(30, 'x') + "\"\n";
    open(text);
    diagnostics();
    EXPECT_TRUE(shownMessages().empty());
    // Ten macros of 60 body bytes and a 6-byte record head each take 7 + 10 * 66 bytes; forty more
    // of 120 do not fit.
    for (int i = 0; i < 40; ++i)
        text += "@" + std::string(1, static_cast<char>('a' + i % 26)) + " \"" +
                std::string(60, 'y') + "\"\n";
    notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                                      {"contentChanges", {{{"text", text}}}}});
    const json got = diagnostics();
    EXPECT_EQ(got.back()["message"], "Macro too long!");
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0],
              "The macros take 5707 / 4096 bytes: more than a binary macro file can hold.");
    // A second idle run over unchanged text must not show the message again.
    diagnostics();
    EXPECT_EQ(shownMessages().size(), 1u);  // once, not at every key

    // Ten megabytes of macros of 206 bytes each: counted to the first sum past 16 images.
    std::string huge;
    while (huge.size() < (10u << 20)) huge += "f1 \"" + std::string(100, 'z') + "\"\n";
    // This text fits again, and the overflow that follows is announced anew.
    notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 3}}},
                                      {"contentChanges", {{{"text", "f1 Copy\n"}}}}});
    diagnostics();
    notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 4}}},
                                      {"contentChanges", {{{"text", huge}}}}});
    diagnostics();
    // 16 images are 65536 bytes. 318 macros make 7 + 318 * 206 = 65515, still below that; the
    // 319th brings the sum to 65721, where counting stops, hence "at least".
    ASSERT_EQ(shownMessages().size(), 2u);
    EXPECT_EQ(
        shownMessages()[1],
        "The macros take at least 65721 / 4096 bytes: more than a binary macro file can hold.");
}

TEST_F(ServerTest, CompletesKeysCommandsAndLabelsWhereEachMayStand) {
    initialize();
    open("^f\n  jtr\nf9 top: CursorDown JTrue \"s\" t\n   Jump \nf1_f\n   again: Copy * Cur\n");
    // Keeps the server's order, which the check of the first label relies on.
    const auto labels = [&](int line, int character) {
        std::vector<std::string> out;
        const json answer = request("textDocument/completion", at(line, character));
        for (const json& item : answer["result"]) out.push_back(item["label"]);
        return out;
    };
    const std::vector<std::string> ctrlF = labels(0, 2);
    EXPECT_EQ(ctrlF.size(), 13u);  // ^f, ^f1 ... ^f12
    EXPECT_EQ(ctrlF.front(), "^f");
    // The typed letters match without regard to case, and the label offered has the command's own
    // spelling.
    EXPECT_EQ(labels(1, 5), (std::vector<std::string>{"JTrue"}));
    EXPECT_EQ(labels(2, 30), (std::vector<std::string>{"top"}));  // after a jump and a string
    // With nothing typed yet after Jump, the labels of this macro are offered. `again` is missing
    // because it belongs to the macro below.
    EXPECT_EQ(labels(3, 8), (std::vector<std::string>{"top"}));
    EXPECT_EQ(labels(4, 4).size(), 12u);  // f1 ... f12, the second key of a spec
    EXPECT_TRUE(labels(5, 20).empty());   // inside a comment
    EXPECT_TRUE(labels(2, 26).empty());   // inside a string
    const json item = request("textDocument/completion", at(0, 2))["result"][0];
    // The edit replaces the typed text from its start, the ^ included; otherwise accepting `^f1`
    // after `^f` would leave the typed characters in front.
    EXPECT_EQ(item["textEdit"]["range"], range(0, 0, 0, 2));
}

TEST_F(ServerTest, NavigatesLabelsWithinTheirOwnMacro) {
    initialize();
    open("f1 top: CursorDown Jump top\n   JTrue TOP\nf2 top: Jump top\n");
    const json definition = request("textDocument/definition", at(1, 10))["result"];
    EXPECT_EQ(definition["range"], range(0, 3, 0, 7));
    EXPECT_EQ(request("textDocument/definition", at(2, 14))["result"]["range"], range(2, 3, 2, 7));
    json params = at(0, 4);
    // Leaves the definition at 0:3 out, so only the two jumps remain.
    params["context"] = {{"includeDeclaration", false}};
    const json refs = request("textDocument/references", params)["result"];
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0]["range"], range(0, 24, 0, 27));
    EXPECT_EQ(refs[1]["range"], range(1, 9, 1, 12));
    // The hover text counts lines from 1, while the positions in messages count from 0.
    EXPECT_EQ(request("textDocument/hover", at(1, 10))["result"]["contents"]["value"],
              "label `top`: defined at line 1");
    const json symbols =
        request("textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}})["result"];
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0]["name"], "f1");
    // The macro reaches to the end of its last token, on the second line, not just to the end of
    // its key line.
    EXPECT_EQ(symbols[0]["range"], range(0, 0, 1, 12));
    EXPECT_EQ(symbols[0]["children"][0]["name"], "top");
    EXPECT_PRED2(startsWith, hoverAt(0, 1), "`f1`: key code 59.");
}

TEST_F(ServerTest, FormatsOnlyWhatCompilesToTheSameBytes) {
    initialize();
    const std::string text =
        "* kept\nf9  BegLine   \"Hi\"\n      again: isCurrChar 'x' JTrue done CursorRight Jump "
        "again\n"
        "      done: CursorDown 3\n^f5 CursorUp * a comment inside stays\n";
    open(text);
    const json edits = request("textDocument/formatting", {{"textDocument", {{"uri", kUri}}},
                                                           {"options", json::object()}})["result"];
    // One edit a changed line; the comment line and the tokens stay as written.
    ASSERT_EQ(edits.size(), 4u);
    // An edit covers the line without its line break: `f9  BegLine   "Hi"` is 18 characters long.
    EXPECT_EQ(edits[0]["range"], range(1, 0, 1, 18));
    EXPECT_EQ(edits[0]["newText"], "f9      BegLine \"Hi\"");
    EXPECT_EQ(edits[1]["newText"],
              "        again: isCurrChar 'x' JTrue done CursorRight Jump again");
    EXPECT_EQ(edits[2]["newText"], "        done: CursorDown 3");
    EXPECT_EQ(edits[3]["newText"], "^f5     CursorUp * a comment inside stays");

    // The width and the indentation come as settings; long lines break between tokens.
    notify("workspace/didChangeConfiguration",
           {{"settings", {{"olvx", {{"format", {{"lineWidth", 20}, {"indent", 4}}}}}}}});
    notify("textDocument/didChange",
           {{"textDocument", {{"uri", kUri}, {"version", 2}}},
            {"contentChanges", {{{"text", "f9 BegLine \"Hi there\" CursorDown 3\r\n"}}}}});
    const json laidOut =
        request("textDocument/formatting", {{"textDocument", {{"uri", kUri}}}})["result"];
    ASSERT_EQ(laidOut.size(), 1u);
    // `f9 BegLine "Hi there"` would be 21 characters, one over the width of 20, so the string
    // moves down. The number stays beside CursorDown, as the two fit on one line. The new breaks
    // are CR LF because the document uses them.
    EXPECT_EQ(laidOut[0]["newText"], "f9 BegLine\r\n   \"Hi there\"\r\n   CursorDown 3");

    notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 3}}},
                                      {"contentChanges", {{{"text", "f1 isCurrChar \"ab\"\n"}}}}});
    // isCurrChar takes a string of one character, so "ab" is an error. Formatting then answers
    // with no edits and explains itself in a message rather than with a protocol error.
    EXPECT_TRUE(
        request("textDocument/formatting", {{"textDocument", {{"uri", kUri}}}})["result"].empty());
    EXPECT_EQ(shownMessages().back(), "The macros were not formatted: the text has errors.");
}

// `#233` has to stay a number in the text, and the two bytes of é have to come through together;
// only the spacing changes.
TEST_F(ServerTest, FormattingKeepsHighCharacterCodesAndCharacters) {
    initialize();
    open("f1 #233   CursorDown \"caf\xC3\xA9\"\n");
    const json edits =
        request("textDocument/formatting", {{"textDocument", {{"uri", kUri}}}})["result"];
    ASSERT_EQ(edits.size(), 1u);
    const std::string text = edits[0]["newText"];
    EXPECT_EQ(text, "f1      #233 CursorDown \"caf\xC3\xA9\"");
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos);  // no U+FFFD
}

TEST_F(ServerTest, ReadsTheTextAsUtf8WhenTold) {
    initialize();
    open("f1 \"caf\xC3\xA9 \xE2\x82\xAC\" Copy\n");
    EXPECT_TRUE(diagnostics().empty());  // the editor's bytes, whatever they are
    notify("workspace/didChangeConfiguration", {{"settings", {{"olvx", {{"utf8", true}}}}}});
    // The setting alone brings new diagnostics, without any edit to the document.
    const json got = diagnostics();
    ASSERT_EQ(got.size(), 1u) << got.dump();
    EXPECT_EQ(got[0]["code"], "not-in-code-page");  // é is in code page 437, € is not
    // Columns count UTF-16 units, not bytes: é takes two bytes but one column, so the euro sign is
    // at column 9 although it starts at byte 10.
    EXPECT_EQ(got[0]["range"], range(0, 9, 0, 10));
}

TEST_F(ServerTest, FormatsARangeOfLinesAlone) {
    initialize();
    open("f1  Copy\nf2  Paste\nf3  Cut\n");
    json params = {{"textDocument", {{"uri", kUri}}}, {"range", range(1, 2, 2, 0)}};
    const json edits = request("textDocument/rangeFormatting", params)["result"];
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0]["range"], range(1, 0, 1, 9));
    EXPECT_EQ(edits[0]["newText"], "f2      Paste");
}

TEST_F(ServerTest, AcceptsParamsThatAreNullOrAbsent) {
    // Posted by hand so that `params` is an explicit null. The ids 101 and 102 keep clear of those
    // that request() counts up from 1 for the hover in between.
    post({{"jsonrpc", "2.0"}, {"id", 101}, {"method", "initialize"}, {"params", nullptr}});
    ASSERT_TRUE(sent.back().contains("result")) << sent.back().dump();
    EXPECT_TRUE(sent.back()["result"]["capabilities"]["semanticTokensProvider"].is_object());
    post({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", nullptr}});
    open("f1 Copy\n");
    EXPECT_PRED2(startsWith, hoverAt(0, 4), "**Copy**");
    post({{"jsonrpc", "2.0"}, {"id", 102}, {"method", "shutdown"}, {"params", nullptr}});
    EXPECT_EQ(sent.back()["result"], nullptr);
    EXPECT_FALSE(sent.back().contains("error"));
    post({{"jsonrpc", "2.0"}, {"method", "exit"}, {"params", nullptr}});
    EXPECT_TRUE(server.exited());
    EXPECT_EQ(server.exitCode(), 0);
}

TEST_F(ServerTest, HoverSaysHowANameIsWrittenAndWhatFollowsIt) {
    initialize();
    open(
        "^k_d Jump top top: isCurrChar 'x' Cursr_Dwn\nbogus_f1 CursorDown 12ab #013\n059_1 Copy\n");
    const struct {
        int line;
        int character;
        std::string prefix;
    } cases[] = {
        {0, 1, "`^k`: key code"},
        {0, 3, "`^d`: key code"},  // a lone letter after the first key is Ctrl and the letter
        {0, 6, "**Jump**: command, opcode 158, followed by a label"},
        {0, 20, "**isCurrChar**: command, opcode 200, followed by a one-character quoted string"},
        {0, 36, "`Cursr_Dwn`: unknown command; did you mean **CursorDown**?"},
        {1, 2, "`bogus`: unknown key"},
        {1, 21, "`12ab`: repeat count 12 of the item before"},
        {1, 26, "`#013`: character code 13"},
        {2, 1, "`f1`: key code 59.\n\n"},  // a key code in decimal is the key it names
        {2, 4, "`@escape`: key code 1.\n\n"},
    };
    for (const auto& c : cases) EXPECT_PRED2(startsWith, hoverAt(c.line, c.character), c.prefix);
    // The title names the key as `^d`, so the rest of the text has to explain why the file has a
    // bare `d`.
    EXPECT_NE(hoverAt(0, 3).find("written `d` after the first key"), std::string::npos);
}

TEST_F(ServerTest, ColoursWhatTheCompilerReads) {
    initialize();
    open("* c\nf1 CursorDown 3 #9 \"s\" top: Jump top & Bogus ;\n");
    const json data = request("textDocument/semanticTokens/full",
                              {{"textDocument", {{"uri", kUri}}}})["result"]["data"];
    // line delta, start delta, length, type, modifiers: comment, key, command, number, code,
    // string, label definition, command, label, `&`; the unknown name and `;` (an unknown
    // command to the compiler) are left out.
    const std::vector<int> expected = {0, 0, 3, 5, 0, 1, 0, 2, 0, 0, 0, 3, 10, 1, 0, 0, 11,
                                       1, 2, 0, 0, 2, 2, 3, 0, 0, 3, 3, 3, 0,  0, 4, 4, 4,
                                       1, 0, 5, 4, 1, 0, 0, 5, 3, 4, 0, 0, 4,  1, 6, 0};
    EXPECT_EQ(data.get<std::vector<int>>(), expected);
}

// A notification has no answer that could carry an error, so the refusal reaches the user as a
// shown message. The text with the NUL is built as a std::string because adding '\0' to a plain
// literal would be pointer arithmetic and lose that last character.
TEST_F(ServerTest, ShowsAMessageForADocumentItCannotTake) {
    initialize();
    // A binary macro file as an editor shows its bytes: FF FF "TAK" 12 00 as Latin-1.
    notify("textDocument/didOpen", {{"textDocument",
                                     {{"uri", "file:///k.mac"},
                                      {"languageId", "olvx"},
                                      {"version", 1},
                                      {"text", "\xC3\xBF\xC3\xBFTAK\x12"s + '\0'}}}});
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_NE(shownMessages()[0].find("is a binary macro file"), std::string::npos);
    notify("textDocument/didOpen",
           {{"textDocument", {{"uri", "file:///n.omt"}, {"version", 1}, {"text", 42}}}});
    ASSERT_EQ(shownMessages().size(), 2u);
    EXPECT_EQ(shownMessages()[1], "olvx-lsp cannot take file:///n.omt: its text is not a string.");
}

/// `text` with the edits of one code action applied (edits of one line, in order).
std::string applyEdits(std::string text, const json& edits) {
    // Sorted from right to left: replacing text moves only what stands after it, so the ranges
    // still to be applied stay valid. Comparing columns alone is enough while the edits share one
    // line.
    std::vector<json> sorted(edits.begin(), edits.end());
    std::sort(sorted.begin(), sorted.end(), [](const json& a, const json& b) {
        return a["range"]["start"]["character"] > b["range"]["start"]["character"];
    });
    for (const json& edit : sorted) {
        // Built anew from the current text in each round, since it turns UTF-16 positions into the
        // byte offsets that replace() needs.
        const Document document(text);
        const Position start{edit["range"]["start"]["line"], edit["range"]["start"]["character"]};
        const Position end{edit["range"]["end"]["line"], edit["range"]["end"]["character"]};
        const std::size_t from = document.offsetAt(start);
        text.replace(from, document.offsetAt(end) - from, edit["newText"].get<std::string>());
    }
    return text;
}

// Each case goes the way an editor would: change the text, take the published diagnostics, send
// them back to ask for actions, and apply the edit. The new label has to go before `* end`,
// because behind the asterisk it would be part of the comment. In `'it''s` the doubled quote
// stands for a quote inside the string, so one more is still needed to close it.
TEST_F(ServerTest, QuickFixesMendWhatTheirMessagesSay) {
    initialize();
    const struct {
        std::string text;
        std::string code;
        std::string title;
        std::string mended;
    } cases[] = {
        {"f1 Cursr_Dwn Copy\n", "unknown-command", "Replace by CursorDown", "f1 CursorDown Copy\n"},
        {"f1 CusrorUp\n", "unknown-command", "Replace by CursorUp", "f1 CursorUp\n"},
        {"f11_fx Copy\n", "unknown-key", "Replace by f1", "f11_f1 Copy\n"},
        {"centrecursor Copy\n", "unknown-key", "Replace by centercursor", "centercursor Copy\n"},
        {"f1 \"abc\n", "unclosed-string", "Close the string with \"", "f1 \"abc\"\n"},
        {"f1 'it''s\n", "unclosed-string", "Close the string with '", "f1 'it''s'\n"},
        {"f1 Jump done Copy\n   Paste * end\n", "label-not-found",
         "Define the label done at the end of the macro",
         "f1 Jump done Copy\n   Paste done: * end\n"},
        {"^k_d Copy\n", "two-key-macro", "Assign the macro to ^k alone", "^k Copy\n"},
    };
    int version = 1;
    // Opened once as version 1; each case then replaces the whole text under the next version
    // number.
    open("");
    for (const auto& c : cases) {
        notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", ++version}}},
                                          {"contentChanges", {{{"text", c.text}}}}});
        const json published = diagnostics();
        ASSERT_FALSE(published.empty()) << c.text;
        EXPECT_EQ(published[0]["code"], c.code) << c.text;
        const json actions = request("textDocument/codeAction",
                                     {{"textDocument", {{"uri", kUri}}},
                                      {"range", published[0]["range"]},
                                      {"context", {{"diagnostics", published}}}})["result"];
        // Exactly one action is expected, so a second suggestion for the same message would fail
        // the case.
        ASSERT_EQ(actions.size(), 1u) << c.text << actions.dump();
        EXPECT_EQ(actions[0]["title"], c.title);
        EXPECT_EQ(actions[0]["kind"], "quickfix");
        const std::string mended = applyEdits(c.text, actions[0]["edit"]["changes"][kUri]);
        EXPECT_EQ(mended, c.mended);
        // The mended text no longer draws the message.
        for (const Diagnostic& d : compileText(mended).diagnostics)
            EXPECT_NE(diagnosticCodeName(d.code), c.code) << mended << ": " << d.message;
    }
}

}  // namespace
}  // namespace olvx::lsp
