local objects = {}
for i = 1, 1000 do objects[i] = { count = 0 } end
for k = 1, 1000 do
  for i = 1000, 1, -1 do
    local o = objects[i]
    o.count = o.count + 1
  end
end
return objects[500].count
