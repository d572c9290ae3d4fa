-- Neovim: starts olvx-lsp for OLVX text macro files (filetype "olvx").
-- In init.lua, with this repository's editors/vim on 'runtimepath' for the filetype and syntax:
--   vim.opt.runtimepath:append("/path/to/olvx/editors/vim")
--   dofile("/path/to/olvx/editors/nvim/olvx.lua")
-- vim.g.olvx_lsp_cmd overrides the command ({ "olvx-lsp" }); vim.g.olvx_lsp_settings holds the
-- settings (warningLimit, utf8, format = { lineWidth, indent }). The olvx package installs this file
-- as a plugin of Neovim, with the file type and syntax of editors/vim.

-- Installed as a plugin (share/nvim/site/plugin) and perhaps loaded again from init.lua: one
-- autocommand is enough.
if vim.g.loaded_olvx_lsp then return end
vim.g.loaded_olvx_lsp = true

local function start(buf)
  local cmd = vim.g.olvx_lsp_cmd or { "olvx-lsp" }
  if vim.fn.executable(cmd[1]) ~= 1 then
    if not vim.g.olvx_lsp_missing_told then
      vim.g.olvx_lsp_missing_told = true
      vim.notify("olvx-lsp was not found (" .. cmd[1] .. "): install the olvx package, or set "
        .. "vim.g.olvx_lsp_cmd to the program", vim.log.levels.WARN)
    end
    return
  end
  local config = {
    name = "olvx-lsp",
    cmd = cmd,
    root_dir = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(buf), ":p:h"),
    init_options = vim.g.olvx_lsp_settings or vim.empty_dict(),
  }
  if vim.lsp.start then
    vim.lsp.start(config, { bufnr = buf })
    return
  end
  -- Neovim 0.7: one client for every macro buffer.
  if not vim.g.olvx_lsp_client or vim.lsp.client_is_stopped(vim.g.olvx_lsp_client) then
    vim.g.olvx_lsp_client = vim.lsp.start_client(config)
  end
  if vim.g.olvx_lsp_client then vim.lsp.buf_attach_client(buf, vim.g.olvx_lsp_client) end
end

vim.api.nvim_create_autocmd("FileType", {
  pattern = "olvx",
  callback = function(args) start(args.buf) end,
})
