-- Opens text macro files in Neovim with olvx-lsp attached and checks what its client receives.
local server = os.getenv("OLVX_LSP")
local olvx = os.getenv("OLVX")
local dir = os.getenv("OLVX_TEST_DIR")
local editors = os.getenv("OLVX_EDITORS")
local failures = {}

local function check(condition, what)
  if not condition then table.insert(failures, what) end
end

local function finish()
  for _, client in pairs(vim.lsp.get_active_clients()) do client.stop() end
  if #failures == 0 then
    io.stdout:write("neovim client: all checks passed\n")
    vim.cmd("qa!")
  else
    for _, f in ipairs(failures) do io.stderr:write("FAIL: " .. f .. "\n") end
    vim.cmd("cquit 1")
  end
end

local ok, err = pcall(function()
  -- The editor support as a user installs it: filetype, syntax and the server's start-up.
  vim.opt.runtimepath:append(editors .. "/vim")
  vim.cmd("filetype on")
  vim.cmd("syntax on")
  vim.g.olvx_lsp_cmd = { server }
  dofile(editors .. "/nvim/olvx.lua")

  local client
  local function open(name)
    vim.cmd("edit " .. dir .. "/" .. name)
    local buf = vim.api.nvim_get_current_buf()
    assert(vim.bo[buf].filetype == "olvx", name .. " has filetype " .. vim.bo[buf].filetype)
    assert(vim.wait(10000, function()
      for _, c in pairs(vim.lsp.buf_get_clients(buf)) do
        if c.name == "olvx-lsp" and c.initialized ~= false then client = c return true end
      end
      return false
    end, 20), "olvx-lsp is not attached to " .. name)
    return buf
  end
  local function request(method, params, buf)
    local response = client.request_sync(method, params, 10000, buf)
    assert(response, method .. ": no answer")
    assert(not response.err, method .. ": " .. vim.inspect(response.err))
    return response.result
  end
  local function at(buf, line, character)
    return { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = line, character = character } }
  end

  -- Diagnostics: an unknown command, an undefined label and an unclosed string.
  local faults = open("faults.omt")
  vim.wait(10000, function() return #vim.diagnostic.get(faults) >= 3 end, 20)
  local got = {}
  for _, d in ipairs(vim.diagnostic.get(faults)) do
    got[d.message] = { d.lnum, d.col, d.end_lnum, d.end_col }
  end
  local expected = {
    ["Unknown command <bogus> skipped."] = { 0, 14, 0, 19 },
    ["Label <nowhere> not found--jump ignored."] = { 0, 25, 0, 32 },
    ["Quoted string not closed at end of line."] = { 1, 3, 1, 7 },
  }
  check(#vim.diagnostic.get(faults) == 3, "three diagnostics, got " .. vim.inspect(got))
  for message, range in pairs(expected) do
    check(vim.deep_equal(got[message], range),
      message .. " at " .. vim.inspect(range) .. ", got " .. vim.inspect(got[message]))
  end

  -- Completion of "Curs", hover on CursorDown, definition of a label.
  local nav = open("navigation.omt")
  local items = request("textDocument/completion", at(nav, 2, 28), nav)
  items = items.items or items
  local labels = {}
  for _, item in ipairs(items) do table.insert(labels, item.label) end
  table.sort(labels)
  check(vim.deep_equal(labels, { "CursorDown", "CursorLeft", "CursorRight", "CursorUp" }),
    "Curs completes to the Cursor commands, got " .. vim.inspect(labels))

  local hover = request("textDocument/hover", at(nav, 2, 16), nav)
  local text = hover and hover.contents and hover.contents.value or ""
  check(text:find("CursorDown", 1, true) and text:find("opcode 3", 1, true),
    "hover on CursorDown names it and its opcode, got " .. vim.inspect(text))

  local definition = request("textDocument/definition", at(nav, 3, 25), nav)
  if definition and definition[1] then definition = definition[1] end
  check(definition and definition.range and definition.range.start.line == 1
      and definition.range.start.character == 5,
    "the definition of again is on line 2 column 6, got " .. vim.inspect(definition))

  -- Formatting keeps the compiled bytes.
  vim.fn.system({ olvx, dir .. "/before.mac", dir .. "/format.omt", "/B", "/A-" })
  local format = open("format.omt")
  local before = table.concat(vim.api.nvim_buf_get_lines(format, 0, -1, false), "\n")
  local edits = request("textDocument/formatting",
    { textDocument = { uri = vim.uri_from_bufnr(format) }, options = { tabSize = 8, insertSpaces = true } },
    format)
  check(edits and #edits > 0, "formatting gives an edit")
  vim.lsp.util.apply_text_edits(edits or {}, format, client.offset_encoding)
  local after = table.concat(vim.api.nvim_buf_get_lines(format, 0, -1, false), "\n")
  check(after ~= before, "formatting changes the layout")
  vim.cmd("silent write! " .. dir .. "/formatted.omt")
  vim.fn.system({ olvx, dir .. "/after.mac", dir .. "/formatted.omt", "/B", "/A-" })
  local function bytes(path)
    local f = io.open(path, "rb")
    if not f then return nil end
    local data = f:read("*a")
    f:close()
    return data
  end
  local a, b = bytes(dir .. "/before.mac"), bytes(dir .. "/after.mac")
  check(a ~= nil and #a > 7 and a == b, "the formatted text compiles to the same bytes")
  check(after:find("CursorDown 3", 1, true) ~= nil, "formatting keeps the repeat count as written")

  -- A quick fix for the unknown command, applied as the editor applies a code action's edit.
  local fix = open("fix.omt")
  vim.wait(10000, function() return #vim.diagnostic.get(fix) >= 1 end, 20)
  local diagnostic = vim.diagnostic.get(fix)[1]
  check(diagnostic and diagnostic.message == "Unknown command <cursordwn> skipped.",
    "the typo draws its warning, got " .. vim.inspect(diagnostic))
  local lsp_diagnostic = diagnostic and diagnostic.user_data and diagnostic.user_data.lsp
  check(lsp_diagnostic and lsp_diagnostic.code == "unknown-command",
    "the warning carries its code, got " .. vim.inspect(lsp_diagnostic))
  local actions = request("textDocument/codeAction", {
    textDocument = { uri = vim.uri_from_bufnr(fix) },
    range = diagnostic and { start = { line = diagnostic.lnum, character = diagnostic.col },
      ["end"] = { line = diagnostic.end_lnum, character = diagnostic.end_col } }
      or { start = { line = 0, character = 0 }, ["end"] = { line = 0, character = 0 } },
    context = { diagnostics = {} },
  }, fix)
  check(actions and #actions == 1 and actions[1].title == "Replace by CursorDown",
    "one quick fix, got " .. vim.inspect(actions))
  if actions and actions[1] then vim.lsp.util.apply_workspace_edit(actions[1].edit, client.offset_encoding) end
  check(vim.api.nvim_buf_get_lines(fix, 0, 1, false)[1] == "@x   BegLine DelToEol CursorDown",
    "the fix mends the line, got " .. vim.inspect(vim.api.nvim_buf_get_lines(fix, 0, 1, false)))
  vim.wait(10000, function() return #vim.diagnostic.get(fix) == 0 end, 20)
  check(#vim.diagnostic.get(fix) == 0, "no warning once mended")

  -- Semantic tokens: the key, the three commands.
  local semantic = request("textDocument/semanticTokens/full", { textDocument = { uri = vim.uri_from_bufnr(fix) } }, fix)
  check(semantic and vim.deep_equal(semantic.data, { 0, 0, 2, 0, 0, 0, 5, 7, 1, 0, 0, 8, 8, 1, 0, 0, 9, 10, 1, 0 }),
    "semantic tokens of the mended line, got " .. vim.inspect(semantic))

  -- The file type by content: the tutorial's hello.txt, and text that olvx /T wrote.
  vim.fn.system({ olvx, dir .. "/hello.mac", dir .. "/fix.omt", "/B", "/A-" })
  vim.fn.system({ olvx, dir .. "/hello.mac", dir .. "/written.txt", "/T", "/A-" })
  for _, name in ipairs({ "hello.txt", "written.txt" }) do
    vim.cmd("edit " .. dir .. "/" .. name)
    check(vim.bo.filetype == "olvx", name .. " has filetype olvx, got " .. vim.bo.filetype)
  end
  -- Every spelling of a name is highlighted, as the compiler reads it.
  vim.cmd("edit " .. dir .. "/spellings.omt")
  local function group(col)
    return vim.fn.synIDattr(vim.fn.synID(1, col, 1), "name")
  end
  for _, c in ipairs({ { 1, "olvxKeySpec" }, { 4, "olvxCommand" }, { 16, "olvxCommand" }, { 30, "olvxCommand" },
      { 41, "olvxJump" }, { 47, "olvxJumpLabel" }, { 51, "olvxLabel" }, { 56, "" } }) do
    check(group(c[1]) == c[2], "column " .. c[1] .. " is " .. c[2] .. ", got " .. group(c[1]))
  end
  vim.cmd("edit " .. dir .. "/plain.txt")
  check(vim.bo.filetype ~= "olvx", "plain text is not taken for macros")
end)
if not ok then table.insert(failures, "error: " .. tostring(err)) end
finish()
