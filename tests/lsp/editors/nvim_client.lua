-- Runs the cases of $BRAMBLEX_CASES with Neovim's own LSP client and
-- bramblex-lsp ($BRAMBLEX_LSP), and writes each case with its outcome to
-- $BRAMBLEX_RESULTS.
local root = vim.fn.getcwd()
-- Sources in a DOS code page are read in it, as a user of them sets.
if os.getenv('BRAMBLEX_FILE_CODING') then
  vim.o.fileencodings = os.getenv('BRAMBLEX_FILE_CODING')
end
local later = '* written while the server runs\nFUNCTION Later\nreturn 2\n'

local client_id = vim.lsp.start_client({
  name = 'bramblex',
  cmd = { os.getenv('BRAMBLEX_LSP') },
  root_dir = root,
  workspace_folders = { { uri = vim.uri_from_fname(root), name = 'sample' } },
})

local function client()
  return vim.lsp.get_client_by_id(client_id)
end

local function open(file)
  vim.cmd('silent edit! ' .. vim.fn.fnameescape(file))
  vim.lsp.buf_attach_client(0, client_id)
end

local function where()
  return vim.fn.fnamemodify(vim.fn.bufname('%'), ':.') .. ':' .. vim.fn.line('.')
end

local function jump(file, text, offset)
  open(file)
  vim.fn.cursor(1, 1)
  local found = vim.fn.search('\\V\\C' .. vim.fn.escape(text, '\\'), 'cW')
  if found == 0 then
    return 'text not found'
  end
  vim.fn.cursor(found, vim.fn.col('.') + offset)
  local start = where()
  vim.lsp.buf.definition()
  vim.wait(5000, function() return where() ~= start end, 20)
  if where() == start then
    return 'no jump from ' .. start
  end
  return where()
end

local function symbols(query)
  local answers = vim.lsp.buf_request_sync(0, 'workspace/symbol', { query = query }, 5000) or {}
  local names = {}
  for _, answer in pairs(answers) do
    for _, symbol in ipairs(answer.result or {}) do
      table.insert(names, symbol.name)
    end
  end
  table.sort(names)
  return table.concat(names, ' ')
end

-- As a user lists workspace symbols: into the quickfix list, then to its
-- first entry.
local function symbol_jump(query)
  vim.fn.setqflist({}, 'r')
  vim.lsp.buf.workspace_symbol(query)
  if not vim.wait(5000, function() return #vim.fn.getqflist() > 0 end, 20) then
    return 'no symbols'
  end
  vim.cmd('silent cfirst')
  vim.cmd('cclose')
  return where() .. ':' .. vim.fn.col('.')
end

-- Puts the cursor offset characters after the first occurrence of text.
local function place_cursor(file, text, offset)
  open(file)
  vim.fn.cursor(1, 1)
  local found = vim.fn.search('\\V\\C' .. vim.fn.escape(text, '\\'), 'cW')
  if found == 0 then
    return false
  end
  vim.fn.cursor(found, vim.fn.col('.') + offset)
  return true
end

-- As a user asks for references: into the quickfix list, each entry as
-- file:line, sorted.
local function references(file, text, offset)
  if not place_cursor(file, text, offset) then
    return 'text not found'
  end
  vim.fn.setqflist({}, 'r')
  vim.lsp.buf.references()
  if not vim.wait(5000, function() return #vim.fn.getqflist() > 0 end, 20) then
    return 'no references'
  end
  local found = {}
  for _, item in ipairs(vim.fn.getqflist()) do
    table.insert(found, vim.fn.fnamemodify(vim.fn.bufname(item.bufnr), ':.') .. ':' .. item.lnum)
  end
  vim.cmd('cclose')
  table.sort(found)
  return table.concat(found, ' ')
end

-- Signature help as Neovim shows it: the label of the active signature
-- and the active parameter that its handler highlights.
local shown_signature
local show_signature = vim.lsp.handlers['textDocument/signatureHelp']
vim.lsp.handlers['textDocument/signatureHelp'] = function(err, result, ctx, config)
  if result and result.signatures and result.signatures[1] then
    local triggers = client().resolved_capabilities.signature_help_trigger_characters
    local lines, hl = vim.lsp.util.convert_signature_help_to_markdown_lines(result, '', triggers)
    -- The label is the first line that is no code fence.
    local label = ''
    for _, line in ipairs(lines) do
      if not line:match('^```') then
        label = line
        break
      end
    end
    local active = hl and label:sub(hl[1] + 1, hl[2]) or ''
    shown_signature = label .. ' | ' .. active
  else
    shown_signature = 'no signature'
  end
  return show_signature(err, result, ctx, config)
end

local function signature(file, text, offset)
  if not place_cursor(file, text, offset) then
    return 'text not found'
  end
  shown_signature = nil
  vim.lsp.buf.signature_help()
  vim.wait(5000, function() return shown_signature ~= nil end, 20)
  return shown_signature or 'no answer'
end

local function regenerate(file)
  local out = io.open(root .. '/' .. file, 'w')
  out:write(later)
  out:close()
  vim.fn.system({ os.getenv('BRAMBLEX_TOOL') })
  return tostring(vim.v.shell_error)
end

local results = {}
local ready = vim.wait(10000, function() return client() ~= nil and client().initialized end, 20)
if not ready then
  table.insert(results, 'the server did not initialize')
end
for row in io.lines(os.getenv('BRAMBLEX_CASES')) do
  local fields = vim.split(row, '\t', true)
  if row:sub(1, 1) == '#' or not ready then
    table.insert(results, row)
  elseif fields[1] == 'symbol' then
    table.insert(results, table.concat({ 'symbol', fields[2], symbols(fields[2]) }, '\t'))
  elseif fields[1] == 'symboljump' then
    table.insert(results, table.concat({ 'symboljump', fields[2], symbol_jump(fields[2]) }, '\t'))
  elseif fields[1] == 'references' then
    local found = references(fields[2], fields[3], tonumber(fields[4]))
    table.insert(results, table.concat({ 'references', fields[2], fields[3], fields[4], found }, '\t'))
  elseif fields[1] == 'signature' then
    local shown = signature(fields[2], fields[3], tonumber(fields[4]))
    table.insert(results, table.concat({ 'signature', fields[2], fields[3], fields[4], shown }, '\t'))
  elseif fields[1] == 'regenerate' then
    local status = regenerate(fields[2])
    table.insert(results, status == '0' and row or row .. '\tthe tool failed: ' .. status)
  else
    local landed = jump(fields[1], fields[2], tonumber(fields[3]))
    table.insert(results, table.concat({ fields[1], fields[2], fields[3], landed }, '\t'))
  end
end
vim.fn.writefile(results, os.getenv('BRAMBLEX_RESULTS'))
vim.lsp.stop_client(client_id)
vim.wait(2000, function() return client() == nil end, 20)
vim.cmd('qall!')
