local parts = {}
for i = 0, 99999 do
  parts[#parts + 1] = tostring(i % 10)
end
return #table.concat(parts)
