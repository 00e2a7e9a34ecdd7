local s = 0
local a = {}
for k = 0, 19 do
  for i = 0, 9999 do
    a[i] = i * 2
  end
  for i = 0, 9999 do
    s = s + a[i]
  end
end
return s
