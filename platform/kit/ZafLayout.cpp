/*
 * Turns layout text into a LayoutFile of named object trees and raw bitmap texts, and answers
 * lookups on the result. The lexer hands out one token at a time; the parser holds the current one
 * in tok_ and descends recursively into nested objects. Bitmap bodies are not tokenized: the
 * parser has the lexer take raw lines from the same read position. The first failure puts a
 * message with its line number into the shared error string and ends the run. The caller's output
 * is replaced only after the whole text has parsed.
 */
#include "platform/kit/ZafLayout.h"

#include <charconv>

#include "platform/system/TextCodec.h"

namespace zaf {

namespace {

// Bounds the recursion of Parser::Body, so that deep nesting ends in an error and not in an
// exhausted stack. A top-level object has depth 0; depth 64 is still accepted, 65 fails.
constexpr int kMaxDepth = 64;

// Signs, dots and colons belong to words, so -5 or 1.5 arrives as one Word token;
// ParseLayoutNumber decides later whether it is a number.
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '+' || c == '.' || c == ':';
}

// Look at kind before text: punctuation and line ends leave the text of an earlier token in place.
struct Token {
  enum Kind { Word, String, Open, Close, Equals, EndLine, End } kind = End;
  std::string text;
  int line = 0;
};

class Lexer {
 public:
  explicit Lexer(std::string_view t) : text_(t) {}

  // Returns false only on a fault, with error set. The end of the text is a successful End token,
  // and asking again gives End again.
  bool Next(Token& tok, std::string& error) {
    for (;;) {
      if (pos_ >= text_.size()) {
        tok = {Token::End, "", line_};
        return true;
      }
      char c = text_[pos_];
      // The newline after a comment is left in place, so a line with a trailing comment still
      // yields its EndLine token.
      if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
        continue;
      }
      break;
    }
    char c = text_[pos_];
    tok.line = line_;
    if (c == '\n') {
      ++pos_;
      ++line_;
      tok.kind = Token::EndLine;
      return true;
    }
    if (c == '{' || c == '}' || c == '=') {
      ++pos_;
      tok.kind = c == '{' ? Token::Open : c == '}' ? Token::Close : Token::Equals;
      return true;
    }
    if (c == '"') return QuotedString(tok, error);
    if (IsWordChar(c)) {
      size_t start = pos_;
      while (pos_ < text_.size() && IsWordChar(text_[pos_])) ++pos_;
      tok.kind = Token::Word;
      tok.text = std::string(text_.substr(start, pos_ - start));
      return true;
    }
    error = "line " + std::to_string(line_) + ": unexpected character '" + std::string(1, c) + "'";
    return false;
  }

  // The raw lines of a bitmap up to a line that holds only "end".
  bool RawBlock(std::string& out, std::string& error) {
    // Skip the rest of the opening line.
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    if (pos_ < text_.size()) ++pos_, ++line_;
    // Kept for the error below: by then line_ stands at the end of the text, far from the bitmap
    // that was not closed.
    int startLine = line_;
    while (pos_ < text_.size()) {
      size_t eol = text_.find('\n', pos_);
      std::string_view lineText = text_.substr(pos_, eol == std::string_view::npos ? text_.size() - pos_ : eol - pos_);
      pos_ = eol == std::string_view::npos ? text_.size() : eol + 1;
      ++line_;
      std::string_view trimmed = lineText;
      while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == ' ' || trimmed.back() == '\t'))
        trimmed.remove_suffix(1);
      while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
      // The trimmed view serves only this test. An indented "end" or one before a carriage return
      // closes the block, while image lines are kept with their own spaces.
      if (trimmed == "end") return true;
      out.append(lineText);
      out.push_back('\n');
    }
    error = "line " + std::to_string(startLine) + ": bitmap without \"end\"";
    return false;
  }

 private:
  // Gathers the bytes as UTF-8 and converts them once at the closing quote, so a multi-byte
  // character is not split. A backslash before a character other than n or t yields that
  // character, which is how a quote or a backslash gets into a text.
  bool QuotedString(Token& tok, std::string& error) {
    ++pos_;
    std::string utf8;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') {
        tok.kind = Token::String;
        tok.text = platform::Utf8ToCp1252(utf8);
        return true;
      }
      // A bare line break is a fault, so a forgotten quote is reported on its own line and does
      // not swallow the text after it.
      if (c == '\n') break;
      if (c == '\\' && pos_ < text_.size()) {
        char e = text_[pos_++];
        if (e == 'n')
          utf8.push_back('\n');
        else if (e == 't')
          utf8.push_back('\t');
        else
          utf8.push_back(e);
        continue;
      }
      utf8.push_back(c);
    }
    error = "line " + std::to_string(line_) + ": unterminated text";
    return false;
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  Parser(std::string_view text, LayoutFile& out, std::string& error) : lex_(text), out_(out), error_(error) {}

  bool Run() {
    if (!Advance()) return false;
    for (;;) {
      SkipLines();
      if (!ok_) return false;
      if (tok_.kind == Token::End) return true;
      if (tok_.kind != Token::Word) return Fail("expected a class name or \"bitmap\"");
      if (tok_.text == "bitmap") {
        if (!Advance() || tok_.kind != Token::Word) return Fail("expected the bitmap's name");
        std::string name = tok_.text;
        std::string image;
        // The name must still be the current token here. One more Advance would consume the
        // newline, and RawBlock would then skip the first image line as the rest of the opening
        // line.
        if (!lex_.RawBlock(image, error_)) return false;
        if (out_.bitmaps.count(name)) return Fail("bitmap \"" + name + "\" is defined twice");
        out_.bitmaps.emplace(name, std::move(image));
        if (!Advance()) return false;
        continue;
      }
      LayoutNode node;
      if (!Object(node, 0)) return false;
      if (out_.objects.count(node.name)) return Fail("layout \"" + node.name + "\" is defined twice");
      // The key needs its own copy, because node is moved into the map together with its name.
      std::string name = node.name;
      out_.objects.emplace(std::move(name), std::move(node));
    }
  }

 private:
  // Records the result in ok_ as well, because SkipLines returns nothing and its callers must test
  // ok_ afterwards.
  bool Advance() {
    ok_ = lex_.Next(tok_, error_);
    return ok_;
  }
  void SkipLines() {
    while (ok_ && tok_.kind == Token::EndLine) Advance();
  }
  bool Fail(const std::string& what) {
    error_ = "line " + std::to_string(tok_.line) + ": " + what;
    ok_ = false;
    return false;
  }

  // CLASS NAME '{' (KEY '=' value* EOL | KEY EOL | object)* '}'
  bool Object(LayoutNode& node, int depth) {
    node.className = tok_.text;
    node.line = tok_.line;
    if (!Advance()) return false;
    if (tok_.kind != Token::Word && tok_.kind != Token::String) return Fail("expected the object's name");
    node.name = tok_.text;
    if (!Advance()) return false;
    if (tok_.kind != Token::Open) return Fail("expected '{'");
    if (!Advance()) return false;
    return Body(node, depth);
  }

  // Starts on the token after the opening brace and ends on the one after the closing brace.
  // Attributes and children both begin with a word, so the token after it decides: an equals sign
  // starts values, a line end or closing brace makes a bare key, and a name starts a child.
  bool Body(LayoutNode& node, int depth) {
    if (depth > kMaxDepth) return Fail("layout nested too deeply");
    for (;;) {
      SkipLines();
      if (!ok_) return false;
      if (tok_.kind == Token::Close) return Advance();
      if (tok_.kind == Token::End) return Fail("missing '}' of \"" + node.name + "\"");
      if (tok_.kind != Token::Word) return Fail("expected an attribute or an object");
      Token first = tok_;
      if (!Advance()) return false;
      if (tok_.kind == Token::Equals) {
        LayoutAttribute attr;
        attr.key = first.text;
        if (!Advance()) return false;
        while (tok_.kind == Token::Word || tok_.kind == Token::String) {
          attr.values.push_back(tok_.text);
          if (!Advance()) return false;
        }
        // The closing brace may follow the values directly, as in button ok { width = 10 }. The
        // token is not consumed; the next turn handles it, and reports End as a missing brace.
        if (tok_.kind != Token::EndLine && tok_.kind != Token::Close && tok_.kind != Token::End)
          return Fail("unexpected token after the value of \"" + attr.key + "\"");
        node.attributes.push_back(std::move(attr));
        continue;
      }
      if (tok_.kind == Token::EndLine || tok_.kind == Token::Close) {
        node.attributes.push_back({first.text, {}});
        continue;
      }
      // The head of a child is read here and not by Object, because its class word is already
      // consumed.
      LayoutNode child;
      child.className = first.text;
      child.line = first.line;
      if (tok_.kind != Token::Word && tok_.kind != Token::String) return Fail("expected the object's name");
      child.name = tok_.text;
      if (!Advance()) return false;
      if (tok_.kind != Token::Open) return Fail("expected '{'");
      if (!Advance()) return false;
      if (!Body(child, depth + 1)) return false;
      node.children.push_back(std::move(child));
    }
  }

  Lexer lex_;
  LayoutFile& out_;
  std::string& error_;
  Token tok_;
  bool ok_ = true;
};

}  // namespace

const LayoutAttribute* LayoutNode::Attribute(std::string_view key) const {
  for (const auto& a : attributes)
    if (a.key == key) return &a;
  return nullptr;
}

std::vector<const LayoutAttribute*> LayoutNode::Attributes(std::string_view key) const {
  std::vector<const LayoutAttribute*> out;
  for (const auto& a : attributes)
    if (a.key == key) out.push_back(&a);
  return out;
}

std::string LayoutNode::Text(std::string_view key, const std::string& def, size_t index) const {
  const LayoutAttribute* a = Attribute(key);
  if (!a || index >= a->values.size()) return def;
  return a->values[index];
}

// Text that is only partly a number gives the default: 12px yields def, not 12.
long LayoutNode::Number(std::string_view key, long def, size_t index) const {
  const LayoutAttribute* a = Attribute(key);
  long v = 0;
  if (!a || index >= a->values.size() || !ParseLayoutNumber(a->values[index], v)) return def;
  return v;
}

bool LayoutNode::Flag(std::string_view key) const {
  const LayoutAttribute* a = Attribute(key);
  if (!a) return false;
  if (a->values.empty()) return true;
  const std::string& v = a->values[0];
  return v == "1" || v == "yes" || v == "true";
}

// A child is tested before its own subtree, and that subtree before the next sibling, so the first
// of several equal names in file order wins.
const LayoutNode* LayoutNode::Find(std::string_view wanted) const {
  for (const auto& c : children) {
    if (c.name == wanted) return &c;
    if (const LayoutNode* n = c.Find(wanted)) return n;
  }
  return nullptr;
}

const LayoutNode* LayoutFile::Object(std::string_view name) const {
  auto it = objects.find(name);
  return it == objects.end() ? nullptr : &it->second;
}

const std::string* LayoutFile::Bitmap(std::string_view name) const {
  auto it = bitmaps.find(name);
  return it == bitmaps.end() ? nullptr : &it->second;
}

// from_chars takes a minus but no plus, so a plus is removed first: +12 gives 12. Text left over,
// as in 12a, or a value too large for long gives false; value may have been written even then, so
// use it only on true.
bool ParseLayoutNumber(std::string_view text, long& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseLayout(std::string_view text, LayoutFile& out, std::string& error) {
  LayoutFile parsed;
  Parser p(text, parsed, error);
  if (!p.Run()) return false;
  out = std::move(parsed);
  return true;
}

}  // namespace zaf
