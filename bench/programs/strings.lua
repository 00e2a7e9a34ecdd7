local total = 0
for k = 0, 199 do
  local s = ""
  for i = 0, 999 do
    s = s .. "ab"
  end
  total = total + 1
end
return total
